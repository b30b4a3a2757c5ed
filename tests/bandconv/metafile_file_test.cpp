// The stored-metafile files PlayEmfBits32 reads: the size in the header is checked
// against the file.
#include <gtest/gtest.h>

#include <string>

#include "bandconv/metafile_file.h"
#include "support/temp_root.h"

namespace bandconv {
namespace {

// The file is as long as data_bytes makes it while the header claims stored_size, so a test can
// make the two disagree.
std::string metafile(std::uint32_t stored_size, std::size_t data_bytes) {
    std::string bytes(kMetafileHeaderBytes + data_bytes, 'm');
    // The size is stored low byte first: 1000, or 0x3E8, becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) bytes[kMetafileSizeOffset + static_cast<std::size_t>(i)] = static_cast<char>(stored_size >> (8 * i));
    return bytes;
}

TEST(MetafileFile, TakesTheDataTheHeaderNames) {
    m3test::TempRoot root;
    // The file holds 20 bytes more than the header names, and only the named 100 come back.
    root.write_file("C", "good.emf", metafile(100, 120));
    const auto bits = read_metafile_bits(u"C:\\good.emf");
    ASSERT_TRUE(bits) << bits.message();
    EXPECT_EQ(bits->size(), 100u);
}

TEST(MetafileFile, RefusesSizesTheFileDoesNotHold) {
    m3test::TempRoot root;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // 0xFFFFFFFF tests the arithmetic: added to an offset in 32 bits it would wrap to a small
    // number and seem to fit.
    for (const Case& c : {Case{"beyond.emf", metafile(1000, 10)}, Case{"huge.emf", metafile(0xFFFFFFFF, 10)},
                          Case{"zero.emf", metafile(0, 10)}, Case{"short.emf", std::string(100, 'x')}}) {
        root.write_file("C", c.name, c.bytes);
        EXPECT_FALSE(read_metafile_bits(u"C:\\" + std::u16string(c.name, c.name + std::char_traits<char>::length(c.name))))
            << c.name;
    }
    EXPECT_FALSE(read_metafile_bits(u"C:\\missing.emf"));
}

}  // namespace
}  // namespace bandconv

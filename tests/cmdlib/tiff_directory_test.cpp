/*
 * Checks the directory builder by comparing its output with bytes laid out by hand, and checks the
 * tag helpers that feed it. Entries are added to a first, a second and a private directory, and
 * write then places the directories in that order, each followed by its own extra data. Offsets
 * depend on everything added before, so the expected numbers follow from entry counts and text
 * lengths, and adding an entry to a test moves all later offsets. The remaining tests cover the
 * values that the helpers replace, refuse or translate.
 */
#include "cmdlib/tiff_directory.h"

#include <gtest/gtest.h>

#include "cmdlib/tiff_entries.h"
#include "stream_fixtures.h"

namespace {

using m3::cmd::TiffDirectory;
using m3::cmd::TiffDirectoryBuilder;
using m3test::ByteWriter;
using m3test::read16;
using m3test::read32;
using m3test::same_bytes;
namespace tag = m3::cmd::tag;

// Field types as the TIFF format numbers them, for spelling out expected entries.
constexpr std::uint16_t ASCII = 2, LONG = 4, RATIONAL = 5;

TEST(TiffDirectoryBuilder, AllThreeDirectoriesWithTheirExtraData) {
    TiffDirectoryBuilder tiff;
    ASSERT_TRUE(tiff.add_long(TiffDirectory::First, 256, 7));
    ASSERT_TRUE(tiff.add_ascii(TiffDirectory::First, 270, "odd"));    // 4 bytes with its zero: inline
    ASSERT_TRUE(tiff.add_ascii(TiffDirectory::First, 271, "abcde"));  // 6 bytes: extra data
    ASSERT_TRUE(m3::cmd::add_second_directory_pointer(tiff));
    // The pointer is added while the private directory is still empty; its offset can be settled
    // only when all entries are known.
    ASSERT_TRUE(tiff.add_directory_pointer(TiffDirectory::First, 65000, TiffDirectory::Private));
    ASSERT_TRUE(tiff.add_rational(TiffDirectory::Second, 33434, 1, 250));
    ASSERT_TRUE(tiff.add_ascii(TiffDirectory::Private, 65020, "abcdefg"));  // 8 bytes
    // The end offset resolves to the full length, 144 here, so it also covers the extra data that
    // follows its own directory.
    ASSERT_TRUE(tiff.add_end_offset(TiffDirectory::Private, 273, m3::cmd::TiffType::Long));

    // First directory: 5 entries (66 bytes) at 8, extra 6 bytes at 74.
    // Second: 1 entry (18 bytes) at 80, extra 8 bytes at 98.
    // Private: 2 entries (30 bytes) at 106, extra 8 bytes at 136; end 144.
    ByteWriter w;
    // The header is 8 bytes: the mark for little-endian order, the number 42 and the offset of the
    // first directory.
    w.text("II").u16(42).u32(8);
    w.u16(5);
    w.entry(256, LONG, 1, 7);
    // A text of up to 4 bytes, zero included, sits in the value field itself, so this entry is
    // written out by hand instead of with an offset.
    w.u16(270).u16(ASCII).u32(4).text("odd").bytes.push_back(0);
    w.entry(271, ASCII, 6, 74);
    w.entry(34665, LONG, 1, 80);
    w.entry(65000, LONG, 1, 106);
    w.u32(0);
    w.text("abcde").bytes.push_back(0);
    w.u16(1).entry(33434, RATIONAL, 1, 98).u32(0);
    w.u32(1).u32(250);
    w.u16(2).entry(65020, ASCII, 8, 136).entry(273, LONG, 1, 144).u32(0);
    w.text("abcdefg").bytes.push_back(0);

    // The size is asked for before writing and must already match the finished bytes.
    EXPECT_EQ(tiff.size(), 144u);
    EXPECT_TRUE(same_bytes(tiff.write(), w.bytes));
}

TEST(TiffDirectoryBuilder, EmptySecondDirectoryIsAbsentAndItsPointerIsZero) {
    TiffDirectoryBuilder tiff;
    ASSERT_TRUE(tiff.add_short(TiffDirectory::First, 259, 1));
    ASSERT_TRUE(m3::cmd::add_second_directory_pointer(tiff));
    ASSERT_TRUE(tiff.add_directory_pointer(TiffDirectory::First, 65000, TiffDirectory::Private));
    ASSERT_TRUE(tiff.add_short(TiffDirectory::Private, 65001, 3));
    const auto bytes = tiff.write();
    // 8 + (2 + 36 + 4): the private directory follows the first directly.
    EXPECT_EQ(tiff.directory_offset(TiffDirectory::Second), 0u);
    EXPECT_EQ(tiff.directory_offset(TiffDirectory::Private), 50u);
    // Entries start at 10, after the directory's count, and are 12 bytes long with the value in
    // the last 4. The second entry's value is therefore at 10 + 12 + 8 = 30 and the third's at 42.
    EXPECT_EQ(read32(bytes, 10 + 12 + 8), 0u);   // 34665
    EXPECT_EQ(read32(bytes, 10 + 24 + 8), 50u);  // 65000
    EXPECT_EQ(read16(bytes, 50), 1u);
    // One entry makes a directory of 2 + 12 + 4 = 18 bytes.
    EXPECT_EQ(bytes.size(), 50u + 18u);
}

TEST(TiffDirectoryBuilder, ExtraDataIsLimitedPerDirectory) {
    TiffDirectoryBuilder tiff;
    const std::string text(200, 'x');
    ASSERT_TRUE(tiff.add_ascii(TiffDirectory::First, 270, text));              // 201 + 1 pad
    EXPECT_TRUE(tiff.add_rational(TiffDirectory::First, 282, 300, 1));           // 210
    // The text needs 51 bytes with its zero, padded to 52, and 210 + 52 exceeds the limit of 256.
    // A refused entry must leave no trace: the shorter text below still fits, and the count ends
    // at 3.
    EXPECT_FALSE(tiff.add_ascii(TiffDirectory::First, 305, std::string(50, 'y')));  // would be 262
    EXPECT_TRUE(tiff.add_ascii(TiffDirectory::First, 305, std::string(45, 'y')));   // exactly 256
    EXPECT_EQ(tiff.entry_count(TiffDirectory::First), 3u);
    EXPECT_TRUE(tiff.add_ascii(TiffDirectory::Private, 65020, text));          // its own 256 bytes
    // This text exceeds the limit by itself, so it is refused even in an empty directory.
    EXPECT_FALSE(tiff.add_ascii(TiffDirectory::Second, 1, std::string(300, 'z')));
    const auto before = tiff.size();
    EXPECT_EQ(tiff.write().size(), before);
}

TEST(TiffTags, DateTimeIsTwentyBytesOfExtraData) {
    TiffDirectoryBuilder tiff;
    ASSERT_TRUE(m3::cmd::add_date_time(tiff, {2026, 12, 18, 9, 5, 0}));
    // A five-digit year would make the text longer than its fixed 20 bytes, so it is refused. The
    // total of 46 bytes below shows that the refused call added nothing.
    EXPECT_FALSE(m3::cmd::add_date_time(tiff, {20260, 1, 1, 0, 0, 0}));
    const auto bytes = tiff.write();
    ASSERT_EQ(bytes.size(), 8u + 18u + 20u);
    EXPECT_EQ(read16(bytes, 10), tag::DateTime);
    EXPECT_EQ(read32(bytes, 14), 20u);
    // The extra data begins at 26, after the 8-byte header and a directory of 18 bytes with one
    // entry.
    EXPECT_EQ(read32(bytes, 18), 26u);
    // The length is given explicitly because a string built from the literal alone would stop
    // before the closing zero, which is part of the stored value.
    EXPECT_EQ(std::string(bytes.begin() + 26, bytes.end()), std::string("2026:12:18 09:05:00\0", 20));
}

TEST(TiffTags, ImageDescriptionCarriesTheText) {
    TiffDirectoryBuilder tiff;
    ASSERT_TRUE(m3::cmd::add_image_description(tiff, "Holiday"));
    const auto bytes = tiff.write();
    EXPECT_EQ(read16(bytes, 12), ASCII);
    // Seven letters and the closing zero make 8 bytes, too many for the value field, so the text
    // is found at 26.
    EXPECT_EQ(read32(bytes, 14), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 26, bytes.end()), std::string("Holiday\0", 8));
}

struct CheckCase {
    std::uint16_t tag;
    std::uint16_t value;
    std::uint16_t expected;
};

class ValueCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ValueCheckTest, OutOfRangeBecomesTheDefault) {
    EXPECT_EQ(m3::cmd::checked_value(GetParam().tag, GetParam().value), GetParam().expected);
}

// Each checked tag has its own fallback: 274 accepts 1 to 8 and turns both 0 and 9 into 1, while
// 284 turns 3 into 65501. Tag 277 shows a value that passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Tags, ValueCheckTest,
    ::testing::Values(CheckCase{259, 1, 1}, CheckCase{259, 32773, 32773}, CheckCase{259, 5, 1},
                      CheckCase{262, 2, 2}, CheckCase{262, 6, 6}, CheckCase{262, 1, 6},
                      CheckCase{274, 1, 1}, CheckCase{274, 8, 8}, CheckCase{274, 0, 1}, CheckCase{274, 9, 1},
                      CheckCase{284, 1, 1}, CheckCase{284, 2, 2}, CheckCase{284, 65500, 65500},
                      CheckCase{284, 3, 65501}, CheckCase{531, 1, 1}, CheckCase{531, 2, 2},
                      CheckCase{531, 3, 1}, CheckCase{296, 3, 3}, CheckCase{296, 1, 2},
                      CheckCase{277, 9, 9}));

TEST(TiffTags, SubSamplingAllowsOnlyEqualPowersUpToFour) {
    // Both rules matter: 3,3 is equal but not a power of two, and 4,2 has allowed numbers that
    // differ. Either way the pair becomes 2,1.
    const std::pair<m3::cmd::SubSampling, m3::cmd::SubSampling> cases[] = {
        {{1, 1}, {1, 1}}, {{2, 2}, {2, 2}}, {{4, 4}, {4, 4}},
        {{2, 1}, {2, 1}}, {{3, 3}, {2, 1}}, {{4, 2}, {2, 1}},
    };
    for (const auto& [in, out] : cases) {
        const auto s = m3::cmd::checked_subsampling(in);
        EXPECT_EQ(s.horizontal, out.horizontal) << in.horizontal << "," << in.vertical;
        EXPECT_EQ(s.vertical, out.vertical) << in.horizontal << "," << in.vertical;
    }
}

TEST(TiffTags, PrivateEntriesFromTheRecord) {
    m3::JobPageInfo job{};
    job.MediaType = 258;
    job.PrintQuality = -1;
    job.Color = 1;
    // The three reserved fields hold different numbers, so a swap would show: 65007 must carry 34
    // and 65008 must carry 33.
    job.Reserved33 = 33;
    job.Reserved34 = 34;
    job.Reserved35 = 35;
    job.CommentMode = 1;
    TiffDirectoryBuilder tiff;
    ASSERT_TRUE(m3::cmd::add_job_private_entries(tiff, job));
    ASSERT_TRUE(m3::cmd::add_zero_private_entries(tiff));
    const auto bytes = tiff.write();
    const std::size_t dir = tiff.directory_offset(TiffDirectory::Private);
    const std::pair<std::uint16_t, std::uint32_t> expected[] = {
        {65004, 3},  {65005, 1},  {65006, 2},  {65007, 34}, {65008, 33}, {65009, 35},
        {65011, 1},  {65100, 0},  {65106, 0},  {65120, 0},  {65122, 0},  {65140, 0},
    };
    EXPECT_EQ(tiff.entry_count(TiffDirectory::Private), 18u);
    for (const auto& [t, v] : expected) {
        // The lookup returns nothing for a missing tag, which is not equal to an expected 0, so
        // the zero entries must really be present.
        EXPECT_EQ(m3test::entry_value(bytes, dir, t), v) << t;
    }
}

// Besides the known codes this fixes the fallbacks: media 9 and frame 5 are not known and both
// become 1.
TEST(TiffTags, PrivateCodes) {
    EXPECT_EQ(m3::cmd::media_code(1), 1);
    EXPECT_EQ(m3::cmd::media_code(257), 2);
    EXPECT_EQ(m3::cmd::media_code(258), 3);
    EXPECT_EQ(m3::cmd::media_code(9), 1);
    EXPECT_EQ(m3::cmd::quality_code(-4), 1);
    EXPECT_EQ(m3::cmd::quality_code(-3), 2);
    EXPECT_EQ(m3::cmd::render_code(1), 2);
    EXPECT_EQ(m3::cmd::render_code(0), 1);
    EXPECT_EQ(m3::cmd::frame_code(0), 1);
    EXPECT_EQ(m3::cmd::frame_code(1), 2);
    EXPECT_EQ(m3::cmd::frame_code(5), 1);
}

}  // namespace

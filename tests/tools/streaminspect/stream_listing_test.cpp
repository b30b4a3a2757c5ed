// The readable listing of a job stream (the parser's, as m3inspect prints it) reads
// whatever bytes it is given: a page header and end without image data, every
// truncation of them, and damaged TIFF directories.
#include <gtest/gtest.h>

#include "cmdlib/job_language.h"
#include "cmdlib/page_stream.h"
#include "cmdlib/stream_fixtures.h"
#include "stream_listing.h"
#include "stream_parser.h"

namespace {

using m3test::Bytes;

std::string listing(std::span<const std::uint8_t> bytes) {
    return m3::stream::list_stream(m3::stream::parse_stream(bytes));
}

Bytes page_around(std::span<const std::uint8_t> tiff) {
    Bytes b = m3::cmd::page_job_language(m3test::postcard_record());
    b.insert(b.end(), tiff.begin(), tiff.end());
    const Bytes end = m3::cmd::page_end(0);
    b.insert(b.end(), end.begin(), end.end());
    return b;
}

Bytes page_header_and_end() {
    return page_around(*m3::cmd::page_tiff(m3test::postcard_page()));
}

TEST(StreamListing, ListsLinesEntriesAndThePageEnd) {
    const std::string dump = listing(page_header_and_end());
    for (const char* expected :
         {"<UEL>", "@VTL SET PAPER = POSTCARD", "first directory at TIFF offset 8: 17 entries",
          "256 ImageWidth", "LONG", "1181", "BitsPerSample", "8 8 8", "XResolution", "300/1",
          "65000 PrivateDirectory", "private directory at TIFF offset 240: 8 entries",
          "65001 Copies", "342 bytes", "image data: 0 bytes", "StripByteCounts 4132272",
          "PAGE END, image bytes 0", "@VTL EOJ NAME = JOB"}) {
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << " missing in\n" << dump;
    }
}

TEST(StreamListing, EveryTruncationIsListedWithoutReadingPastTheEnd) {
    const Bytes full = page_header_and_end();
    for (std::size_t n = 0; n < full.size(); ++n) {
        // A copy of exactly n bytes, so the sanitizers see any read past them.
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_NE(listing(cut).find("result: "), std::string::npos) << n;
    }
}

TEST(StreamListing, DamagedDirectoriesAreReported) {
    m3test::ByteWriter w;
    w.text("II").u16(42).u32(8);
    w.u16(3);
    w.entry(65000, 4, 1, 8);           // points back at itself
    w.entry(258, 3, 0x40000000, 999);  // values far outside
    w.entry(34665, 4, 1, 0x7FFFFFF0);  // directory outside
    w.u32(0);
    w.bytes.resize(342, 0);  // the header's fixed length
    const std::string dump = listing(page_around(w.bytes));
    EXPECT_NE(dump.find("(values not readable)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("fault"), std::string::npos) << dump;
    // The directory that points back at itself is listed once.
    EXPECT_EQ(dump.find("directory at TIFF offset 8", dump.find("directory at TIFF offset 8") + 1),
              std::string::npos)
        << dump;
}

}  // namespace

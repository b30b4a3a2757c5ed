// The readable listing of the main job reads whatever bytes it is given.
#include "stream_dump.h"

#include <gtest/gtest.h>

#include "cmdlib/job_language.h"
#include "cmdlib/page_stream.h"
#include "stream_fixtures.h"

namespace {

using m3test::Bytes;

// Joins the job language, the page header and the page end with no image data between them, which
// gives a short stream whose header still announces a full picture.
Bytes page_header_and_end() {
    const auto job = m3test::postcard_record();
    Bytes b = m3::cmd::page_job_language(job);
    const auto tiff = m3::cmd::page_tiff(m3test::postcard_page());
    b.insert(b.end(), tiff->begin(), tiff->end());
    const Bytes end = m3::cmd::page_end(0);
    b.insert(b.end(), end.begin(), end.end());
    return b;
}

TEST(StreamDump, ListsLinesEntriesAndThePageEnd) {
    const std::string dump = m3print::dump_stream(page_header_and_end());
    // The directory at 8 takes 2 + 17 * 12 + 4 = 210 bytes and is followed by 22 bytes of extra
    // data, which puts the private one at 240; its 8 entries take 102 bytes, so the header ends at
    // 342. The announced 4132272 bytes are 1182 * 1748 * 2, the width of 1181 rounded up to even.
    for (const char* expected : {"<UEL>", "@VTL SET PAPER = POSTCARD", "directory at 8: 17 entries",
                                 "256 ImageWidth", "LONG", "1181", "BitsPerSample", "8 8 8",
                                 "XResolution", "300/1", "65000 PrivateDirectory", "directory at 240: 8 entries",
                                 "65001 Copies", "header length 342 bytes", "image data: 0 bytes (announced 4132272)",
                                 "PAGE END, converted image bytes 0", "@VTL EOJ NAME = JOB\\x81@NAME"}) {
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << " missing in\n" << dump;
    }
}

TEST(StreamDump, EveryTruncationIsListedWithoutReadingPastTheEnd) {
    const Bytes full = page_header_and_end();
    // The loop starts with no bytes at all. The listing itself is discarded, since the test only
    // asks that each cut can be read.
    for (std::size_t n = 0; n < full.size(); ++n) {
        // A copy of exactly n bytes, so the sanitizers see any read past them.
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        (void)m3print::dump_stream(cut);
    }
}

TEST(StreamDump, DamagedDirectoriesAreReported) {
    m3test::ByteWriter w;
    w.text("II").u16(42).u32(8);
    w.u16(3);
    w.entry(65000, 4, 1, 8);           // points back at itself
    w.entry(258, 3, 0x40000000, 999);  // values far outside
    w.entry(34665, 4, 1, 0x7FFFFFF0);  // directory outside
    w.u32(0);
    const std::string dump = m3print::dump_stream(w.bytes);
    EXPECT_NE(dump.find("values outside the header"), std::string::npos) << dump;
    EXPECT_NE(dump.find("outside the data"), std::string::npos) << dump;
    // The search resumes just past the first match, so finding nothing means that the directory
    // pointing at itself was not listed a second time.
    EXPECT_EQ(dump.find("directory at 8", dump.find("directory at 8") + 1), std::string::npos) << dump;
}

}  // namespace

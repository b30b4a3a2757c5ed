// m3emf on a spool file the driver recorded: the listing names every record, a page
// renders to a PNG of the page's size, and a damaged file is refused with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/version.h"
#include "platform/printrun/print_root.h"
#include "printrun/print_session.h"
#include "tool_run.h"

namespace {

// Reads four bytes, most significant first; the caller makes sure that at + 3 is inside the
// string. Each char passes through uint8_t because a signed char of 0x80 or more would otherwise
// spread its sign into the higher bytes. 00 00 07 D0 gives 2000.
std::uint32_t be32(const std::string& s, std::size_t at) {
    return std::uint32_t(std::uint8_t(s[at])) << 24 | std::uint32_t(std::uint8_t(s[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(s[at + 2])) << 8 | std::uint8_t(s[at + 3]);
}

class M3emfTest : public m3test::ToolRunTest {
protected:
    M3emfTest() : ToolRunTest("m3emf") {}

    // Two pages recorded with no playback module present: the spool file stays.
    std::filesystem::path record_two_pages() {
        host::VersionInfo version;
        version.major = 5;
        version.minor = 1;
        // The version is set for the whole process, so it is put back to the default before this
        // function returns.
        host::set_version_info(version);
        std::filesystem::path copy = dir / "job.spl";
        {
            m3test::PrintRoot root;
            m3::DriverDevmode dm = m3test::round_devmode(m3test::kPortraitPaper, m3::kPortrait);
            // Asks for the spool file route, which leaves the recording these tests read.
            dm.Private.UseEMF = 1;
            printrun::Document doc;
            doc.title = u"Two pages";
            printrun::Page page;
            page.ops.push_back(printrun::FillRect{EngRect{100, 100, 900, 700}, printrun::SolidBrush{printrun::rgb(255, 0, 0)}});
            doc.pages = {page, page};
            auto printed = printrun::print_document(m3test::PrintRoot::kPrinter, host::Devmode(dm), doc);
            // Printing is expected to fail, as nothing can play the file back. EXPECT is used
            // because the ASSERT macros do not compile in a function that returns a value.
            EXPECT_FALSE(printed);
            // Copied inside this block, because the temporary root goes away at its closing brace.
            std::filesystem::copy_file(root.host_path(u"c:\\windows\\spool\\VQE00001.SPL"), copy);
        }
        host::set_version_info(host::VersionInfo{});
        return copy;
    }
};

TEST_F(M3emfTest, ListsRecordsAndRendersAPage) {
    const auto spool = record_two_pages();
    const auto listed = run_program({M3EMF_PROGRAM, spool.string()});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("document \"Two pages\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("2 pages"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("page 2: frame"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("end of page"), std::string::npos) << listed.out;

    const auto png = dir / "page1.png";
    const auto rendered = run_program({M3EMF_PROGRAM, spool.string(), "--page", "1", "--png", png.string()});
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    const std::string bytes = m3test::read_text(png);
    // The size fields read below occupy bytes 16 to 23.
    ASSERT_GT(bytes.size(), 24u);
    // Byte 0 of the PNG signature is not a text character, so the comparison starts at byte 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // After the 8 signature bytes come the length and type of the first chunk, 4 bytes each, so
    // the width is at 16 and the height at 20.
    EXPECT_EQ(be32(bytes, 16), 2000u);  // the page: 2000 x 3008 pixels
    EXPECT_EQ(be32(bytes, 20), 3008u);
}

TEST_F(M3emfTest, RefusesWhatItCannotUse) {
    const auto spool = record_two_pages();
    // The recording has two pages, so page 3 is a wrong request and gives status 2, as does a page
    // without a PNG to write it to.
    EXPECT_EQ(run_program({M3EMF_PROGRAM, spool.string(), "--page", "3", "--png", (dir / "x.png").string()}).status, 2);
    EXPECT_EQ(run_program({M3EMF_PROGRAM, spool.string(), "--page", "1"}).status, 2);
    {
        // The inner block closes the file, so all its bytes are written before the program opens
        // it.
        std::ofstream cut(dir / "cut.spl", std::ios::binary);
        const std::string whole = m3test::read_text(spool);
        cut << whole.substr(0, whole.size() - 5);
    }
    const auto damaged = run_program({M3EMF_PROGRAM, (dir / "cut.spl").string()});
    // Status 1 stands for a file that cannot be used, as opposed to 2 for a wrong command line.
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("spool file"), std::string::npos) << damaged.err;
}

}  // namespace

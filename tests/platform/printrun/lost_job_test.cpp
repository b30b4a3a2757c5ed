// Jobs that print nothing must not report success: a document ends either as a true
// empty document (no pages, no bytes) or with every page at the port, or it fails.
#include <gtest/gtest.h>

#include <string>

#include "print_root.h"
#include "printrun/print_session.h"

namespace {

using m3test::PrintRoot;

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

printrun::Document document_of(int pages) {
    printrun::Document doc;
    doc.title = u"lost or printed";
    for (int i = 0; i < pages; ++i) {
        printrun::Page page;
        page.ops.push_back(printrun::FillRect{{100, 100, 600, 400}, printrun::SolidBrush{0x808080}});
        doc.pages.push_back(page);
    }
    return doc;
}

struct LostJobCase {
    const char* name;
    bool command_library;
    std::int16_t preview;
    std::int16_t preview_page;
    std::uint16_t use_emf;
    int pages;
    bool printed;           // the runner reports success
    std::size_t page_ends;  // "PAGE END" markers at the port
    const char* error;      // part of the runner's message when it fails
};

void PrintTo(const LostJobCase& c, std::ostream* os) { *os << c.name; }

class LostJobTest : public ::testing::TestWithParam<LostJobCase> {};

TEST_P(LostJobTest, EndsPrintedOrFailed) {
    const LostJobCase& c = GetParam();
    PrintRoot root(c.command_library);
    m3::DriverDevmode dm = m3test::postcard_devmode();
    dm.Private.Preview = c.preview;
    dm.Private.PreviewPage = c.preview_page;
    dm.Private.UseEMF = c.use_emf;
    auto printed = printrun::print_document(PrintRoot::kPrinter, dm, document_of(c.pages));
    const std::string port = root.port_contents().value_or("");
    EXPECT_EQ(static_cast<bool>(printed), c.printed) << (printed ? "" : printed.message());
    EXPECT_EQ(count_of(port, "PAGE END"), c.page_ends);
    if (!c.printed) {
        ASSERT_FALSE(printed);
        EXPECT_NE(printed.message().find(c.error), std::string::npos) << printed.message();
        EXPECT_EQ(port, "") << "a failed job leaves nothing at the port";
    }
    EXPECT_TRUE(root.spool_files().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, LostJobTest,
    ::testing::Values(
        // The preview cannot be shown here: the page still prints.
        LostJobCase{"PreviewFirstPage", true, 1, 0, 0, 2, true, 2, ""},
        LostJobCase{"PreviewEveryPage", true, 1, 1, 0, 2, true, 2, ""},
        // A metafile mode records the pages; with no playback module nothing prints them,
        // and a document without pages leaves no files to hand on.
        LostJobCase{"MetafileMode", true, 0, 0, 1, 2, false, 0, "no playback module printed"},
        LostJobCase{"MetafileModeWithoutPages", true, 0, 0, 1, 0, false, 0, "DrvEndDoc"},
        // Pages that produced no byte are an error; no pages and no bytes is not.
        LostJobCase{"NoCommandLibrary", false, 0, 0, 0, 3, false, 0, "no printer data"},
        LostJobCase{"NoCommandLibraryNoPages", false, 0, 0, 0, 0, true, 0, ""},
        LostJobCase{"NoPages", true, 0, 0, 0, 0, true, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

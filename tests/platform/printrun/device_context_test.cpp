// The device context an application prints with: document and page calls in order,
// drawing recorded for the open page, escapes straight to the driver.
#include <gtest/gtest.h>

#include <cstring>

#include "common/shot_info.h"
#include "print_root.h"
#include "printrun/device_context.h"

namespace {

using m3test::PrintRoot;
using printrun::PrinterDC;
using printrun::SolidBrush;

// Resumes one character after each match, so overlapping matches would count too: "aa" is found
// twice in "aaa". "PAGE END" cannot overlap itself.
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Needs a PrintRoot already alive in the caller. A failure is reported here with its message and
// then returned as null, because EXPECT_TRUE does not stop the test; callers therefore assert the
// pointer before using it.
std::unique_ptr<PrinterDC> make_dc(printrun::SessionOptions options = {}) {
    auto dc = PrinterDC::create(PrintRoot::kPrinter, m3test::postcard_devmode(), std::move(options));
    EXPECT_TRUE(dc) << dc.message();
    return dc ? std::move(*dc) : nullptr;
}

TEST(PrinterDCTest, ThreePagesOfDrawingReachThePort) {
    PrintRoot root;
    auto dc = make_dc();
    ASSERT_TRUE(dc);
    // The postcard's borderless image at 300 dpi.
    EXPECT_EQ(dc->page_size().cx, 1218);
    EXPECT_EQ(dc->page_size().cy, 1784);
    ASSERT_TRUE(dc->start_doc(u"cards"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(dc->start_page());
        ASSERT_TRUE(dc->fill_rect({10, 10, 500, 300}, SolidBrush{printrun::rgb(200, 30, 30)}));
        const EngPoint triangle[] = {{600, 600}, {900, 600}, {750, 900}};
        ASSERT_TRUE(dc->fill_polygon(triangle, SolidBrush{0x00FF00}));
        ASSERT_TRUE(dc->draw_line({0, 1000}, {1218, 1000}, 0, 3));
        ASSERT_TRUE(dc->draw_text(u"Page", {100, 1200}, "DejaVu Sans", 80, 0));
        ASSERT_TRUE(dc->fill_gradient({0, 1300, 1218, 1400}, 0, 0xFFFFFF));
        // The image is a single pixel of three bytes, stretched over the whole bottom strip of the
        // page.
        ASSERT_TRUE(dc->draw_image({1, 1, {1, 2, 3}}, {0, 1500, 1218, 1784}));
        ASSERT_TRUE(dc->end_page());
    }
    ASSERT_TRUE(dc->end_doc());
    EXPECT_EQ(dc->pages().size(), 3u);
    // The page's 1784 rows are played in two bands.
    EXPECT_EQ(dc->pages()[0].band_origins.size(), 2u);
    EXPECT_EQ(count_of(root.port_contents().value_or(""), "PAGE END"), 3u);
}

TEST(PrinterDCTest, CallsOutOfOrderAreRefused) {
    PrintRoot root;
    auto dc = make_dc();
    ASSERT_TRUE(dc);
    // Kept as a lambda so that the same drawing call can be tried in each state: no document, no
    // page, and page open.
    const auto draw = [&] { return dc->fill_rect({0, 0, 10, 10}, SolidBrush{0}); };
    EXPECT_FALSE(dc->start_page());  // no document
    EXPECT_FALSE(draw());            // no page
    EXPECT_FALSE(dc->end_page());
    EXPECT_FALSE(dc->end_doc());
    ASSERT_TRUE(dc->start_doc(u"order"));
    // A refused call must leave the state as it was: the first document is still open, so
    // start_page below succeeds, and after the refused second start_page drawing still works.
    EXPECT_FALSE(dc->start_doc(u"again"));
    EXPECT_FALSE(draw());
    ASSERT_TRUE(dc->start_page());
    EXPECT_FALSE(dc->start_page());
    EXPECT_TRUE(draw());
    // A page still open at the end of the document is printed, not lost.
    ASSERT_TRUE(dc->end_doc());
    EXPECT_EQ(count_of(root.port_contents().value_or(""), "PAGE END"), 1u);
}

TEST(PrinterDCTest, UndrawableOperationsAreRefusedWhenDrawn) {
    PrintRoot root;
    auto dc = make_dc();
    ASSERT_TRUE(dc);
    ASSERT_TRUE(dc->start_doc(u"bad input"));
    ASSERT_TRUE(dc->start_page());
    struct Case {
        const char* name;
        host::Status status;
        const char* message;
    };
    const EngPoint two[] = {{0, 0}, {10, 10}};
    // The calls run here, in order, as the array is initialised, all against the one open page.
    // The byte counts follow from three bytes per pixel: a 2 by 2 image needs 2 * 2 * 3 = 12 and
    // gets 11, and the 2 by 1 tile needs 6 and gets 3.
    const Case cases[] = {
        {"short image", dc->draw_image({2, 2, std::vector<std::uint8_t>(11)}, {0, 0, 9, 9}), "holds 11 bytes, not 12"},
        {"empty image", dc->draw_image({0, 5, {}}, {0, 0, 9, 9}), "has no pixels"},
        {"short pattern", dc->fill_rect({0, 0, 9, 9}, printrun::PatternBrush{{2, 1, {1, 2, 3}}}), "a pattern tile"},
        {"two-point polygon", dc->fill_polygon(two, SolidBrush{0}), "at least 3 points"},
        {"zero-width line", dc->draw_line({0, 0}, {5, 5}, 0, 0), "line width of 0"},
        {"sizeless text", dc->draw_text(u"x", {0, 0}, "DejaVu Sans", 0, 0), "text size of 0"},
        {"far coordinates", dc->fill_rect({0, 0, 1 << 30, 9}, SolidBrush{0}), "outside the engine's range"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.status) << c.name;
        EXPECT_NE(c.status.message().find(c.message), std::string::npos) << c.name << ": " << c.status.message();
    }
    // An unknown face is found when the page is prepared; the page is refused whole.
    ASSERT_TRUE(dc->draw_text(u"x", {10, 10}, "No Such Face", 20, 0));
    const auto ended = dc->end_page();
    ASSERT_FALSE(ended);
    EXPECT_NE(ended.message().find("No Such Face"), std::string::npos) << ended.message();
    // The document can still be ended after its page was refused, and then nothing has reached the
    // port.
    ASSERT_TRUE(dc->end_doc());
    EXPECT_EQ(root.port_contents().value_or(""), "");
}

TEST(PrinterDCTest, AbortedDocumentDeliversNothing) {
    PrintRoot root;
    auto dc = make_dc();
    ASSERT_TRUE(dc);
    ASSERT_TRUE(dc->start_doc(u"abandoned"));
    ASSERT_TRUE(dc->start_page());
    ASSERT_TRUE(dc->end_page());
    // The page before this was completed, so the abort has to drop finished output too, leaving
    // neither port data nor spool files.
    dc->abort_doc();
    EXPECT_FALSE(dc->session().in_document());
    EXPECT_FALSE(root.port_contents());
    EXPECT_TRUE(root.spool_files().empty());
}

TEST(PrinterDCTest, ClosingWithAnOpenDocumentAbandonsIt) {
    PrintRoot root;
    {
        // The inner scope destroys the device context with its document still open, while the root
        // lives on to be inspected.
        auto dc = make_dc();
        ASSERT_TRUE(dc);
        ASSERT_TRUE(dc->start_doc(u"left open"));
        ASSERT_TRUE(dc->start_page());
        ASSERT_TRUE(dc->end_page());
    }
    EXPECT_FALSE(root.port_contents());
    EXPECT_TRUE(root.spool_files().empty());
}

TEST(PrinterDCTest, PhotoInformationEscapeIsTakenBeforeTheDocument) {
    PrintRoot root;
    auto dc = make_dc();
    ASSERT_TRUE(dc);
    m3::ShotInfo shot{};
    std::vector<std::uint8_t> input = {34, 0, 0, 0, 2, 0};
    // Only the size of shot matters here: the bytes after the first six are filled with 0x11.
    input.resize(6 + sizeof shot, 0x11);
    EXPECT_EQ(dc->escape(30000, input).result, 1u);
    // The buffer keeps its full size and only the first byte drops from 34 to 33, so the refusal
    // comes from the length stated in the input, not from the size of the vector.
    input[0] = 33;  // one byte short of the block
    EXPECT_EQ(dc->escape(30000, input).result, 0u);
}

}  // namespace

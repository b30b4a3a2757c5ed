// The preview on the real print path: the graphics driver, the command library, the
// image and specification libraries of a host root, with the preview played from a
// script. What reaches the port shows what the user chose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>

#include "cmdlib/preview/show_preview.h"
#include "page_image.h"
#include "print_root.h"
#include "printrun/print_session.h"
#include "stream_parser.h"

namespace {

using m3test::PrintRoot;

// Every page holds the same single rectangle in a mid grey, 0x70 in each channel. That leaves room
// for a brightness change to move the printed mean, which white or black would not.
printrun::Document grey_pages(int pages) {
    printrun::Document doc;
    doc.title = u"preview";
    for (int i = 0; i < pages; ++i) {
        printrun::Page page;
        page.ops.push_back(printrun::FillRect{{100, 100, 900, 1200}, printrun::SolidBrush{0x707070}});
        doc.pages.push_back(page);
    }
    return doc;
}

struct Printed {
    bool ok = false;
    std::string message;
    std::string port;
};

// One job with the preview on, played from `script` (no script: the preview is not
// asked for at all).
Printed print_with(const char* script, int pages = 1) {
    // Each call prints into a root of its own, so the contents read at the end belong to this job
    // and two runs can be compared byte for byte.
    PrintRoot root;
    m3::DriverDevmode dm = m3test::postcard_devmode();
    std::string script_path;
    if (script != nullptr) {
        // Without a script neither preview field is set here, which makes such a call the plain
        // print the other runs are measured against.
        dm.Private.Preview = 1;
        dm.Private.PreviewPage = 1;
        script_path = (root.path() / "preview-script.txt").string();
        // The unnamed stream is destroyed at the end of this statement, so the script is flushed
        // and closed before the job starts to read it.
        std::ofstream(script_path) << script;
        ::setenv(m3::cmd::preview::kPreviewScriptVariable, script_path.c_str(), 1);
    }
    // The environment belongs to the whole process, so the variable is removed straight after the
    // job; otherwise a later call without a script would still find this path.
    auto printed = printrun::print_document(PrintRoot::kPrinter, dm, grey_pages(pages));
    ::unsetenv(m3::cmd::preview::kPreviewScriptVariable);
    // A port without contents becomes an empty string, the value the cancel test compares with.
    return {static_cast<bool>(printed), printed ? "" : printed.message(), root.port_contents().value_or("")};
}

// The mean of the RGB samples of every page's image, as the printer would see it.
double mean_printed(const std::string& port) {
    // The span only borrows the bytes, and decoding needs them again beside the parsed stream, so
    // the string must outlive both.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(port.data()), port.size());
    const m3::stream::Stream stream = m3::stream::parse_stream(bytes);
    double sum = 0;
    std::size_t n = 0;
    for (const auto& page : stream.pages) {
        auto image = m3::stream::decode_page_image(page, bytes);
        // A function that returns a value cannot use the fatal ASSERT macros, so a page that fails
        // to decode is recorded as a failure and the mean ends as 0.
        if (!image) {
            ADD_FAILURE() << image.message();
            return 0;
        }
        // The start value 0.0 makes the sum run in double; an integer 0 would make accumulate add
        // in int.
        sum += std::accumulate(image->pixels.begin(), image->pixels.end(), 0.0);
        n += image->pixels.size();
    }
    return n == 0 ? 0 : sum / static_cast<double>(n);
}

TEST(PreviewPrintPathTest, CancelAfterAnAcceptedAdjustmentCancelsTheJob) {
    // The first ok closes only the adjustment; cancel then answers the preview itself and must win
    // over the change accepted before it.
    const Printed p = print_with("adjust\nbrightness 100\nok\ncancel\n", 2);
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.message.find("cancelled"), std::string::npos) << p.message;
    EXPECT_EQ(p.port, "") << "a cancelled job leaves nothing at the port";
}

TEST(PreviewPrintPathTest, AcceptingWithoutAChangePrintsThePageAsWithoutThePreview) {
    const Printed plain = print_with(nullptr);
    ASSERT_TRUE(plain.ok) << plain.message;
    // Four ways to end without a change: nothing opened, an adjustment accepted untouched, one
    // cancelled after a change, and one reset by default before ok.
    for (const char* script : {"ok\n", "adjust\nok\nok\n", "adjust\nbrightness 90\ncancel\nok\n",
                               "adjust\nbrightness 90\ndefault\nok\nok\n"}) {
        const Printed p = print_with(script);
        ASSERT_TRUE(p.ok) << script << ": " << p.message;
        EXPECT_EQ(p.port, plain.port) << script;
    }
}

TEST(PreviewPrintPathTest, BrightnessRaisedInTheAdjustmentPrintsABrighterPage) {
    const Printed plain = print_with(nullptr);
    const Printed bright = print_with("adjust\nbrightness 80\nok\nok\n");
    ASSERT_TRUE(plain.ok && bright.ok) << plain.message << bright.message;
    EXPECT_GT(mean_printed(bright.port), mean_printed(plain.port) + 10);
}

TEST(PreviewPrintPathTest, EveryPageThatAsksForThePreviewGetsItsOwnShowing) {
    const Printed plain = print_with(nullptr, 2);
    // The script describes one showing, from adjust to the closing ok, while the job has two
    // pages.
    const Printed bright = print_with("adjust\nbrightness 80\nok\nok\n", 2);
    ASSERT_TRUE(plain.ok && bright.ok) << plain.message << bright.message;
    const auto parse = [](const std::string& port) {
        return m3::stream::parse_stream({reinterpret_cast<const std::uint8_t*>(port.data()), port.size()});
    };
    EXPECT_EQ(parse(bright.port).pages.size(), 2u);
    // The mean runs over both pages together, so brightening just one of two equal pages would
    // count for half.
    EXPECT_GT(mean_printed(bright.port), mean_printed(plain.port) + 10);
}

TEST(PreviewPrintPathTest, AScriptThatCannotBeReadLeavesThePagePrintingUnchanged) {
    const Printed plain = print_with(nullptr);
    // The value 500 makes the script unusable as a whole, yet the job must still succeed and match
    // the plain print.
    const Printed p = print_with("adjust\nbrightness 500\nok\nok\n");
    ASSERT_TRUE(p.ok) << p.message;
    EXPECT_EQ(p.port, plain.port);
}

}  // namespace

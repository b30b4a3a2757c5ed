// The print runner drives the built graphics driver through a whole job: pages reach the
// printer's port, bands follow the driver's origins, cancelled jobs deliver nothing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "print_root.h"
#include "printrun/print_session.h"
#include "spooler/spooler.h"

namespace {

using m3test::PrintRoot;
using printrun::Document;
using printrun::Page;

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

Page grey_page() {
    Page page;
    page.ops.push_back(printrun::FillRect{{100, 100, 600, 400}, printrun::SolidBrush{0x808080}});
    return page;
}

Document document_of(int pages) {
    Document doc;
    doc.title = u"holiday";
    for (int i = 0; i < pages; ++i) {
        doc.pages.push_back(grey_page());
    }
    return doc;
}

TEST(PrintRunnerTest, ThreePagesReachThePort) {
    PrintRoot root;
    auto printed = printrun::print_document(PrintRoot::kPrinter, m3test::postcard_devmode(), document_of(3));
    ASSERT_TRUE(printed) << printed.message();
    EXPECT_EQ(printed->pages.size(), 3u);
    const auto port = root.port_contents();
    ASSERT_TRUE(port);
    // Every page is a job of its own: a page header, its image and its page end.
    EXPECT_EQ(count_of(*port, "PAGE END"), 3u);
    EXPECT_EQ(port->rfind("\x1b%-12345X", 0), 0u);
    EXPECT_TRUE(root.spool_files().empty());
}

}  // namespace

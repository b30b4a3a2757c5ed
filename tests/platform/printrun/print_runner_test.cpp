// The print runner drives the built graphics driver through a whole job: pages reach the
// printer's port, bands follow the driver's origins, cancelled jobs deliver nothing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/engine.h"
#include "print_root.h"
#include "printrun/print_session.h"
#include "spooler/spooler.h"
#include "spooler/test_hooks.h"

namespace {

using m3test::PrintRoot;
using printrun::Document;
using printrun::Page;

// Moves on by one character after each hit, so overlapping matches count too: "aa" occurs twice in
// "aaa".
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

Page grey_page() {
    Page page;
    // All three colour bytes are equal, so the fill looks the same in either byte order.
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
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the stream begins with the PJL exit sequence.
    EXPECT_EQ(port->rfind("\x1b%-12345X", 0), 0u);
    EXPECT_TRUE(root.spool_files().empty());
}

}  // namespace

namespace {

TEST(PrintRunnerTest, NoPagesWriteNoBytes) {
    PrintRoot root;
    auto printed = printrun::print_document(PrintRoot::kPrinter, m3test::postcard_devmode(), document_of(0));
    ASSERT_TRUE(printed) << printed.message();
    // Passes both when the port file is absent and when it exists but is empty.
    EXPECT_EQ(root.port_contents().value_or(""), "");
    EXPECT_TRUE(root.spool_files().empty());
}

// Every page is rendered and banded, but no byte reaches the job: that is no success.
TEST(PrintRunnerTest, WithoutCommandLibraryThePagesFailWithNoBytes) {
    PrintRoot root(false);
    auto printed = printrun::print_document(PrintRoot::kPrinter, m3test::postcard_devmode(), document_of(3));
    ASSERT_FALSE(printed);
    EXPECT_NE(printed.message().find("no printer data for the document's 3 pages"), std::string::npos)
        << printed.message();
    EXPECT_EQ(root.port_contents().value_or(""), "");
}

struct OriginCase {
    const char* name;
    std::int16_t paper;
    std::int16_t orientation;
    std::uint64_t byte_limit;  // 0: the engine grants any band
    // The origins of one page in the order of playback; each page of the document must repeat
    // them.
    std::vector<EngPoint> origins;
};

class BandOriginTest : public ::testing::TestWithParam<OriginCase> {
protected:
    // The limit is set outside the fixture's own state, so it is lifted here even when an ASSERT
    // has left the test body early. Otherwise it would carry over to later tests in the process.
    void TearDown() override { EngSetBitmapByteLimit(0); }
};

TEST_P(BandOriginTest, PlaybackFollowsTheDriversOrigins) {
    const OriginCase& c = GetParam();
    PrintRoot root;  // pages that leave no bytes fail the job: the command library makes them
    EngSetBitmapByteLimit(c.byte_limit);
    std::vector<std::pair<int, EngPoint>> seen;
    printrun::SessionOptions options;
    // Bands of all pages go into one flat list, which makes their order across pages part of what
    // is checked.
    options.band_observer = [&](int page, EngPoint origin, const SURFOBJ&) { seen.emplace_back(page, origin); };
    auto printed = printrun::print_document(PrintRoot::kPrinter, m3test::round_devmode(c.paper, c.orientation),
                                            document_of(2), options);
    ASSERT_TRUE(printed) << printed.message();
    ASSERT_EQ(seen.size(), 2 * c.origins.size());
    // With 4 origins per page, entry 5 must be page 5 / 4 = 1 and origin 5 % 4 = 1.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const EngPoint expected = c.origins[i % c.origins.size()];
        EXPECT_EQ(seen[i].first, static_cast<int>(i / c.origins.size())) << i;
        EXPECT_EQ(seen[i].second.x, expected.x) << i;
        EXPECT_EQ(seen[i].second.y, expected.y) << i;
    }
    // The result that print_document returns must report the same origins as the observer saw.
    for (const auto& page : printed->pages) {
        ASSERT_EQ(page.band_origins.size(), c.origins.size());
        for (std::size_t i = 0; i < c.origins.size(); ++i) {
            EXPECT_EQ(page.band_origins[i].x, c.origins[i].x);
            EXPECT_EQ(page.band_origins[i].y, c.origins[i].y);
        }
    }
}

// Portrait pages of 3008 rows split into two bands of 1504. Such a band takes 2000 * 1504 * 3 =
// 9,024,000 bytes, over the limit of 6,000,000, while 752 rows take 4,512,000 and fit, hence four
// bands. Landscape bands start at the right edge: 2000 - 1008 = 992, then 992 - 1008 = -16, so the
// last one reaches 16 pixels beyond the left edge. A limit one byte below 1008 * 3008 * 3 rules
// that width out, and the origins step by 512 instead: 1488, 976, 464, -48.
INSTANTIATE_TEST_SUITE_P(Pages, BandOriginTest,
                         ::testing::Values(OriginCase{"PortraitDownward", m3test::kPortraitPaper, m3::kPortrait, 0,
                                                      {{0, 0}, {0, 1504}}},
                                           OriginCase{"PortraitSmallerBands", m3test::kPortraitPaper, m3::kPortrait,
                                                      6'000'000, {{0, 0}, {0, 752}, {0, 1504}, {0, 2256}}},
                                           OriginCase{"LandscapeRightToLeft", m3test::kTurnedPaper, m3::kLandscape, 0,
                                                      {{992, 0}, {-16, 0}}},
                                           OriginCase{"LandscapeNarrowerBands", m3test::kTurnedPaper, m3::kLandscape,
                                                      1008 * 3008 * 3 - 1, {{1488, 0}, {976, 0}, {464, 0}, {-48, 0}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Cancels the printer's job from another thread, the way a status monitor does.
class Canceller {
public:
    Canceller()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              // The predicate covers a request made before this thread gets to wait: the
              // notification would be lost, but the flag is already set.
              changed_.wait(lock, [this] { return requested_; });
              const auto printer = spooler::open_printer(PrintRoot::kPrinter);
              const auto jobs = spooler::enum_jobs(printer, 0, 8);
              // A failed enumeration counts as an empty list, so cancelled_ stays 0 and the tests
              // that expect 1 notice it.
              for (const auto& job : jobs.value_or(std::vector<spooler::JobInfo>{})) {
                  cancelled_ += spooler::set_job(printer, job.job_id, spooler::JobCommand::Cancel) ? 1 : 0;
              }
              spooler::close_printer(printer);
              // Set whether or not a job was found, since request_and_wait() would otherwise block
              // forever.
              done_ = true;
              changed_.notify_all();
          }) {}
    ~Canceller() {
        // A thread that was never asked still waits for requested_, and join() would hang. Asking
        // here releases it; after an earlier request done_ is already true and the call returns at
        // once.
        request_and_wait();
        thread_.join();
    }
    // Asks the other thread to cancel and waits until it did.
    void request_and_wait() {
        std::unique_lock lock(mutex_);
        requested_ = true;
        changed_.notify_all();
        // Waiting gives up the mutex, which the other thread needs to wake and do its work. It
        // holds the mutex until done_ is set, so the caller goes on only after the cancel has been
        // issued. Further calls return immediately.
        changed_.wait(lock, [this] { return done_; });
    }
    // Reads without the lock, so call it only after request_and_wait() has returned.
    int cancelled() const { return cancelled_; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
    bool done_ = false;
    int cancelled_ = 0;
    // Declared last because members are initialised in this order: the thread starts running in
    // the constructor and uses the mutex, the condition variable and the flags above.
    std::thread thread_;
};

TEST(PrintRunnerCancelTest, CancelDuringAPageDeliversNothing) {
    PrintRoot root;
    // Declared after the root and therefore destroyed before it, so the thread has finished with
    // the spooler when the root resets it.
    Canceller canceller;
    printrun::SessionOptions options;
    // The first page is spooled completely; the cancel comes in the middle of the second.
    options.band_observer = [&](int page, EngPoint, const SURFOBJ&) {
        // Pages count from 0, so this is the second page. The observer runs for each of its bands,
        // but only the first call cancels; the later ones return at once.
        if (page == 1) {
            canceller.request_and_wait();
        }
    };
    auto printed = printrun::print_document(PrintRoot::kPrinter, m3test::postcard_devmode(), document_of(3), options);
    ASSERT_FALSE(printed);
    EXPECT_NE(printed.message().find("cancelled"), std::string::npos) << printed.message();
    // The three pages belong to a single spooler job, so there is exactly one to cancel.
    EXPECT_EQ(canceller.cancelled(), 1);
    // Stricter than comparing with an empty string: the port file must not exist at all.
    EXPECT_FALSE(root.port_contents()) << "a cancelled job reached the port";
    EXPECT_TRUE(root.spool_files().empty());
    const auto printer = spooler::open_printer(PrintRoot::kPrinter);
    // The fallback list holds one job, so a failed enumeration fails the test instead of passing
    // for an empty queue.
    EXPECT_TRUE(spooler::enum_jobs(printer, 0, 8).value_or(std::vector<spooler::JobInfo>{1}).empty());
    spooler::close_printer(printer);
}

TEST(PrintRunnerCancelTest, CancelAfterTheLastPageDeliversNothing) {
    PrintRoot root;
    Canceller canceller;
    auto session = printrun::PrintSession::open(PrintRoot::kPrinter, m3test::postcard_devmode());
    ASSERT_TRUE(session) << session.message();
    ASSERT_TRUE((*session)->start_doc(u"late"));
    for (int i = 0; i < 2; ++i) {
        auto page = (*session)->print_page(grey_page());
        ASSERT_TRUE(page) << page.message();
    }
    // Both pages are complete and only the end of the document is outstanding, so end_doc() is the
    // call that has to report the cancel.
    canceller.request_and_wait();
    const auto ended = (*session)->end_doc();
    ASSERT_FALSE(ended);
    EXPECT_NE(ended.message().find("cancelled"), std::string::npos) << ended.message();
    // Even a failing end_doc() leaves the document, which is what allows start_doc() again below.
    EXPECT_FALSE((*session)->in_document());
    EXPECT_FALSE(root.port_contents());
    EXPECT_TRUE(root.spool_files().empty());
    // The session stays usable for the next document.
    ASSERT_TRUE((*session)->start_doc(u"again"));
    ASSERT_TRUE((*session)->print_page(grey_page()));
    ASSERT_TRUE((*session)->end_doc());
    // One page end, not three: the two pages of the cancelled document did not slip in ahead of
    // the new one.
    EXPECT_EQ(count_of(root.port_contents().value_or(""), "PAGE END"), 1u);
}

TEST(PrintRunnerCancelTest, CancelWhileTheJobGoesToThePortDeliversNothing) {
    PrintRoot root;
    Canceller canceller;
    int pieces = 0;
    spooler::set_delivery_observer([&](std::uint32_t, std::uint64_t) {
        // Cancels at the first piece only, when delivery has begun.
        if (++pieces == 1) {
            canceller.request_and_wait();
        }
    });
    auto printed = printrun::print_document(PrintRoot::kPrinter, m3test::postcard_devmode(), document_of(3));
    // The observer refers to local variables of this test, so it is removed before the first
    // ASSERT that could return early and leave it behind with dangling references.
    spooler::set_delivery_observer({});
    ASSERT_FALSE(printed);
    EXPECT_NE(printed.message().find("cancelled"), std::string::npos) << printed.message();
    // Shows that delivery had started; without it the test could pass on a job that failed
    // earlier.
    EXPECT_GE(pieces, 1);
    EXPECT_EQ(canceller.cancelled(), 1);
    EXPECT_FALSE(root.port_contents()) << "a cancelled job reached the port";
    EXPECT_TRUE(root.spool_files().empty());
}

TEST(PrintRunnerErrorTest, FailuresComeBackWithTheirReason) {
    struct Case {
        const char* name;
        const char* printers_ini;  // empty: the root's own
        std::u16string printer;
        std::u16string driver_file;
        // A fragment of the expected error text, looked for anywhere in the message.
        const char* message;
    };
    // The cases move along the path of a job: opening the printer, finding and loading the driver,
    // starting the spooler job, and opening the port. Attributes = 0x42 is the usual 0x40 plus the
    // bit 0x02 for direct printing, so the two cases that use it expect the port's own error in
    // the message.
    const Case cases[] = {
        {"unknown printer", "", u"Nobody", u"", "printer \"Nobody\" cannot be opened"},
        {"missing driver file", "", PrintRoot::kPrinter, u"NOSUCH.DLL", "NOSUCH.DLL\" cannot be loaded"},
        {"driver named by the printer", "[Printer M3 Photo]\nPort = C:\\out\\photo.prn\nDriver = OTHER.DLL\n",
         PrintRoot::kPrinter, u"", "OTHER.DLL\" cannot be loaded"},
        {"driver outside the driver directory", "", PrintRoot::kPrinter, u"..\\M3KVGC2K.DLL",
         "is not a file name of the driver directory"},
        {"a module that is no driver", "", PrintRoot::kPrinter, u"M3KVSPEC.DLL", "exports no DrvEnableDriver"},
        {"port that asks for a file", "[Printer M3 Photo]\nPort = FILE:\nDriver = M3 Photo Driver\n",
         PrintRoot::kPrinter, u"", "the spooler started no job"},
        {"direct port in a missing folder",
         "[Printer M3 Photo]\nPort = C:\\nowhere\\photo.prn\nDriver = M3 Photo Driver\nAttributes = 0x42\n",
         PrintRoot::kPrinter, u"", "(port C:\\nowhere\\photo.prn): the file or folder was not found"},
        {"device port that is a regular file",
         "[Ports]\nLP = /etc/hostname\n[Printer M3 Photo]\nPort = LP\nDriver = M3 Photo Driver\nAttributes = 0x42\n",
         PrintRoot::kPrinter, u"", "(port LP): permission denied"},
    };
    for (const Case& c : cases) {
        // A fresh root for each case, so that no port file, job file or printers.ini of one case
        // can affect the next.
        PrintRoot root;
        if (*c.printers_ini != '\0') {
            root.write_file("C/WINDOWS/system32/spool", "printers.ini", c.printers_ini);
            // Must follow the rewrite, so that the spooler starts over with the new printers.ini
            // in place.
            spooler::reset_spooler();
        }
        printrun::SessionOptions options;
        options.driver_file = c.driver_file;
        auto printed = printrun::print_document(c.printer, m3test::postcard_devmode(), document_of(1), options);
        ASSERT_FALSE(printed) << c.name;
        EXPECT_NE(printed.message().find(c.message), std::string::npos) << c.name << ": " << printed.message();
        EXPECT_FALSE(root.port_contents()) << c.name;
        EXPECT_TRUE(root.spool_files().empty()) << c.name;
    }
}

// The document's title is the spooler job's document name.
TEST(PrintRunnerTest, TheTitleNamesTheSpoolerJob) {
    PrintRoot root;
    auto session = printrun::PrintSession::open(PrintRoot::kPrinter, m3test::postcard_devmode());
    ASSERT_TRUE(session) << session.message();
    ASSERT_TRUE((*session)->start_doc(u"Summer 2026"));
    const spooler::PrinterHandle h = spooler::open_printer(PrintRoot::kPrinter);
    // The job is looked up between start_doc() and abort_doc(), while the document is still open.
    const auto job = spooler::get_job(h, (*session)->job_id());
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->document_name, u"Summer 2026");
    spooler::close_printer(h);
    (*session)->abort_doc();
}

TEST(PrintRunnerErrorTest, AnUndrawablePageIsRefusedBeforeTheDriverSeesIt) {
    PrintRoot root;
    auto session = printrun::PrintSession::open(PrintRoot::kPrinter, m3test::postcard_devmode());
    ASSERT_TRUE(session) << session.message();
    ASSERT_TRUE((*session)->start_doc(u"broken"));
    Page broken;
    // A 4 x 4 image at 3 bytes per pixel needs 48 bytes; with 47 it is one byte short, the
    // smallest possible shortfall.
    broken.ops.push_back(printrun::DrawImage{{4, 4, std::vector<std::uint8_t>(47)}, {0, 0, 100, 100}});
    auto refused = (*session)->print_page(broken);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find("holds 47 bytes, not 48"), std::string::npos) << refused.message();
    // The document goes on without the refused page.
    EXPECT_TRUE((*session)->in_document());
    ASSERT_TRUE((*session)->print_page(grey_page()));
    ASSERT_TRUE((*session)->end_doc());
    // Only the grey page left a page end, so the refused page added nothing to the stream.
    EXPECT_EQ(count_of(root.port_contents().value_or(""), "PAGE END"), 1u);
}

// No document is started here: the session answers escapes as soon as it is open.
TEST(PrintRunnerEscapeTest, EscapesReachTheDriver) {
    PrintRoot root;
    auto session = printrun::PrintSession::open(PrintRoot::kPrinter, m3test::postcard_devmode());
    ASSERT_TRUE(session) << session.message();
    struct Case {
        const char* name;
        std::uint32_t escape;
        std::vector<std::uint8_t> input;
        std::uint32_t output_size;
        std::uint32_t result;
        std::string output;
    };
    // Inputs are little-endian 16-bit words. The query bytes 0x30, 0x75 form 0x7530 = 30000, the
    // escape number that the signature cases then use, while 4, 0 asks about escape 4 and gets 0.
    // In the signature input the second word repeats the output size, 4 or 3. Three bytes cannot
    // hold "DLPP", so the result is 0 and the output stays zeroed.
    const Case cases[] = {
        {"query for the private escape", 8, {0x30, 0x75}, 0, 1, ""},
        {"query for another escape", 8, {4, 0}, 0, 0, ""},
        {"signature", 30000, {2, 0, 4, 0, 1, 0}, 4, 1, "DLPP"},
        {"signature into 3 bytes", 30000, {2, 0, 3, 0, 1, 0}, 3, 0, std::string(3, '\0')},
        {"unknown escape", 4242, {}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto answer = (*session)->escape(c.escape, c.input, c.output_size);
        EXPECT_EQ(answer.result, c.result) << c.name;
        // Built from iterators, so length and zero bytes are compared too: the 3-byte case must
        // return exactly three zeros.
        EXPECT_EQ(std::string(answer.output.begin(), answer.output.end()), c.output) << c.name;
    }
}

}  // namespace

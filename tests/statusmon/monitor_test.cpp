// The monitor's passes over the channel and the spooler, driven one at a time.
#include "statusmon/monitor.h"

#include <gtest/gtest.h>

#include <fstream>

#include "recording_view.h"
#include "monitor_root.h"
#include "statusmon/status_texts.h"

namespace {

using statusmon::IDC_BUTTON;
using statusmon::IDC_DOCUMENT;
using statusmon::IDC_MESSAGE;
using statusmon::IDC_RETRY;

// The tests play the status writer through writer_, call a pass of the monitor themselves, and
// read the result from frame_ or back from the channel.
class MonitorPasses : public ::testing::Test {
protected:
    void SetUp() override {
        writer_ = statusmon::OpenStatusChannel(u"M3 Photo");
        // A failed assertion here makes GoogleTest skip the test body, so the tests use writer_
        // without checking it again.
        ASSERT_TRUE(writer_);
    }
    // state() returns a copy, so looking up an id that was never set adds an empty text to that
    // copy alone and reads as empty.
    std::u16string shown(int id) { return frame_.state().texts[id]; }
    // A job of another user, printed by a process that is alive (pid 1 always is).
    void add_other_users_job(std::uint32_t id) {
        // The job file goes straight into the queue folder, because a job started through the
        // spooler would carry the configured user, tester.
        const auto folder = root_.path() / "C/WINDOWS/system32/spool/queue";
        std::filesystem::create_directories(folder);
        char name[16];
        // Pads to five digits: id 900 becomes 00900.job. Even a ten-digit id fits, as 10 + 4
        // characters and the terminator take 15 of the 16 bytes.
        std::snprintf(name, sizeof name, "%05u.job", id);
        std::ofstream(folder / name) << "pid=1\nprinter=M3 Photo\nuser=someone else\ndocument=Holiday.jpg\nstatus=16\n";
    }
    std::vector<std::pair<std::u16string, std::u16string>> queue() {
        const auto h = spooler::open_printer(u"M3 Photo");
        std::vector<std::pair<std::u16string, std::u16string>> jobs;
        // The result is kept in a named variable so that the list lives as long as the loop below;
        // value() on a temporary could leave the loop reading a destroyed list.
        const auto listed = spooler::enum_jobs(h, 0, 100);
        for (const auto& j : listed.value()) jobs.emplace_back(j.user_name, j.document_name);
        spooler::close_printer(h);
        return jobs;
    }

    // Declared first, so the printers are configured before SetUp opens the channel, and the root
    // is destroyed after the writer and the frame.
    montest::MonitorRoot root_;
    std::optional<statusmon::StatusChannel> writer_;
    statusmon::HeadlessFrame frame_;
};

TEST_F(MonitorPasses, SetUpShowsThePrinterAndSaysTheMonitorIsThere) {
    {
        // The inner block ends the monitor before the last check: its destructor alone, with no
        // call to shut_down, has to take the alive flag from 1 back to 0.
        statusmon::Monitor monitor(u"M3 Photo", frame_);
        ASSERT_TRUE(monitor.set_up(false));
        EXPECT_EQ(frame_.state().title, u"M3 Photo - C:\\output\\photo.prn");
        EXPECT_FALSE(frame_.state().shown[IDC_RETRY]);
        EXPECT_TRUE(frame_.state().shown[IDC_BUTTON]);
        EXPECT_EQ(writer_->GetMonitorAlive(), 1u);
    }
    EXPECT_EQ(writer_->GetMonitorAlive(), 0u);
}

// The fixture opens a channel for M3 Photo alone, so set_up has nothing to join under this name
// and must return false.
TEST_F(MonitorPasses, SetUpFailsWithoutAChannel) {
    statusmon::Monitor monitor(u"Nobody's printer", frame_);
    EXPECT_FALSE(monitor.set_up(false));
}

// One case: the offline flag and code the writer sets, then the message and button label that a
// single status pass must show.
struct Refresh {
    const char* name;
    std::uint32_t offline;
    std::uint32_t code;
    std::u16string message;
    std::u16string button;
};

class RefreshCases : public MonitorPasses, public ::testing::WithParamInterface<Refresh> {};

TEST_P(RefreshCases, ShowTheMessageAndButtonOfTheState) {
    const Refresh& c = GetParam();
    statusmon::Monitor monitor(u"M3 Photo", frame_);
    ASSERT_TRUE(monitor.set_up(false));
    // Puts a known text in place, so that the case without a table row can prove the pass leaves
    // the old message alone instead of blanking it.
    frame_.set_control_text(IDC_MESSAGE, u"earlier text");
    writer_->SetOffline(c.offline);
    writer_->SetStatusCode(c.code);
    writer_->SetDocumentName(u"Holiday.jpg");
    EXPECT_TRUE(monitor.status_pass());
    EXPECT_EQ(shown(IDC_MESSAGE), c.message);
    EXPECT_EQ(shown(IDC_BUTTON), c.button);
    EXPECT_EQ(shown(IDC_DOCUMENT), u"Holiday.jpg");
}

// The offline flag outranks the code: flag 1 with 0x73 shows the U70 text and not the paper jam,
// and flag 1 with code 0 shows the same. Code 0x80 has no row, so the message stays while the
// button still gets its cancel label.
INSTANTIATE_TEST_SUITE_P(
    , RefreshCases,
    ::testing::Values(
        Refresh{"printing", 0, 0x202, u"Please wait a moment.\r\nPrinting..", u"&Cancel Printing"},
        Refresh{"link_error", 0, 0x400, u"Communication error. (U90)\r\nCheck connection and print again.", u"&Close"},
        Refresh{"service_error", 0, 0x135, u"An error has occurred. (F35)\r\n", u"&Close"},
        Refresh{"no_row_keeps_the_text", 0, 0x80, u"earlier text", u"&Cancel Printing"},
        Refresh{"offline_over_a_jam", 1, 0x73,
                u"The printer is offline. (U70)\r\nCheck the printer power and connection.", u"&Cancel Printing"},
        Refresh{"offline_without_code", 1, 0,
                u"The printer is offline. (U70)\r\nCheck the printer power and connection.", u"&Cancel Printing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorPasses, TheButtonFollowsButtonEnabled) {
    statusmon::Monitor monitor(u"M3 Photo", frame_);
    ASSERT_TRUE(monitor.set_up(false));
    // Any nonzero value enables the button, so 7 counts like 1; the 0 between them makes the state
    // change in both directions.
    for (const std::uint32_t enabled : {1u, 0u, 7u}) {
        writer_->SetButtonEnabled(enabled);
        monitor.status_pass();
        EXPECT_EQ(frame_.state().enabled[IDC_BUTTON], enabled != 0);
    }
}

TEST_F(MonitorPasses, TheWritersCloseRequestIsClearedAndClosesTheWindow) {
    statusmon::Monitor monitor(u"M3 Photo", frame_);
    ASSERT_TRUE(monitor.set_up(false));
    writer_->SetCommand(statusmon::STATUS_CMD_CLOSE);
    EXPECT_FALSE(monitor.status_pass());
    EXPECT_EQ(writer_->GetCommand(), statusmon::STATUS_CMD_NONE);
    // The pass has already posted the close, so this returns at once; next_command would otherwise
    // wait for one.
    EXPECT_EQ(frame_.next_command(), "close");
}

// With a writer active, on_cancel only puts CANCEL in the channel and disables the button in both
// the channel and the view. The job stays queued, because ending it is the writer's part.
TEST_F(MonitorPasses, CancelWithAWriterLeavesItToTheWriter) {
    const auto h = spooler::open_printer(u"M3 Photo");
    ASSERT_NE(spooler::start_doc_printer(h, {u"Holiday.jpg"}), 0u);
    writer_->SetWriterActive(1);
    writer_->SetButtonEnabled(1);
    statusmon::Monitor monitor(u"M3 Photo", frame_);
    ASSERT_TRUE(monitor.set_up(false));
    monitor.status_pass();
    monitor.on_cancel();
    EXPECT_EQ(writer_->GetCommand(), statusmon::STATUS_CMD_CANCEL);
    EXPECT_EQ(writer_->GetButtonEnabled(), 0u);
    EXPECT_FALSE(frame_.state().enabled[IDC_BUTTON]);
    EXPECT_EQ(queue().size(), 1u);
    spooler::abort_printer(h);
    spooler::close_printer(h);
}

// With no writer to ask, the monitor deletes the job itself. Of the three queued jobs only
// tester's Holiday.jpg matches both the user and the document shown: Other.jpg has the right user
// but another document, and the job of someone else has the right document but another user. Both
// must survive.
TEST_F(MonitorPasses, CancelWithoutAWriterDeletesOnlyTheUsersShownJob) {
    const auto mine = spooler::open_printer(u"M3 Photo");
    const auto later = spooler::open_printer(u"M3 Photo");
    ASSERT_NE(spooler::start_doc_printer(mine, {u"Holiday.jpg"}), 0u);
    ASSERT_NE(spooler::start_doc_printer(later, {u"Other.jpg"}), 0u);
    add_other_users_job(900);
    writer_->SetDocumentName(u"Holiday.jpg");
    statusmon::Monitor monitor(u"M3 Photo", frame_);
    ASSERT_TRUE(monitor.set_up(false));
    monitor.status_pass();
    monitor.on_cancel();
    EXPECT_EQ(writer_->GetCommand(), statusmon::STATUS_CMD_NONE);
    EXPECT_FALSE(frame_.state().enabled[IDC_BUTTON]);
    const decltype(queue()) expected{{u"tester", u"Other.jpg"}, {u"someone else", u"Holiday.jpg"}};
    EXPECT_EQ(queue(), expected);
    // The handle that started the deleted job can tell that it was aborted, which is how the
    // printing side learns of the cancel.
    EXPECT_TRUE(spooler::job_aborted(mine));
    spooler::abort_printer(later);
    spooler::close_printer(mine);
    spooler::close_printer(later);
}

// No writer is marked active here and the command is written all the same: unlike on_cancel,
// on_retry has no second way through the spooler.
TEST_F(MonitorPasses, RetryAsksTheWriter) {
    statusmon::Monitor monitor(u"M3 Photo", frame_);
    ASSERT_TRUE(monitor.set_up(false));
    monitor.on_retry();
    EXPECT_EQ(writer_->GetCommand(), statusmon::STATUS_CMD_RETRY);
}

TEST_F(MonitorPasses, AnOfflinePrinterIsWatchedThroughTheSpooler) {
    statusmon::Monitor monitor(u"M3 Photo", frame_);
    ASSERT_TRUE(monitor.set_up(false));
    const auto h = spooler::open_printer(u"M3 Photo");
    ASSERT_TRUE(spooler::set_printer_attributes(h, spooler::kAttributeLocal | spooler::kAttributeWorkOffline));
    // The pass carries the printer's offline attribute into the channel. With an empty queue it
    // also hides the frame and disables the button; the job started next brings both back on the
    // following pass.
    monitor.spooler_pass();
    EXPECT_EQ(writer_->GetOffline(), 1u);
    EXPECT_FALSE(frame_.state().frame_shown);  // no job: hidden
    EXPECT_EQ(writer_->GetButtonEnabled(), 0u);
    ASSERT_NE(spooler::start_doc_printer(h, {u"Holiday.jpg"}), 0u);
    monitor.spooler_pass();
    EXPECT_TRUE(frame_.state().frame_shown);
    EXPECT_EQ(writer_->GetButtonEnabled(), 1u);
    spooler::abort_printer(h);
    // The attributes are replaced as a whole, so leaving out the offline bit puts the printer back
    // online.
    ASSERT_TRUE(spooler::set_printer_attributes(h, spooler::kAttributeLocal));
    monitor.spooler_pass();
    EXPECT_EQ(writer_->GetOffline(), 0u);
    spooler::close_printer(h);
}

TEST_F(MonitorPasses, InstanceQueryAnswers) {
    statusmon::Monitor monitor(u"M3 Photo", frame_);
    ASSERT_TRUE(monitor.set_up(false));
    const auto id = *writer_->GetIdentifier();
    std::array<std::uint8_t, 16> other = id;
    // Flipping all bits of the first byte makes the identifier differ from the real one whatever
    // it holds.
    other[0] ^= 0xFF;
    // Only query 100 is answered with 1, and only for the channel's own identifier, as long as the
    // printer exists.
    EXPECT_EQ(monitor.on_instance_query(101, id), 0);
    EXPECT_EQ(monitor.on_instance_query(100, id), 1);
    EXPECT_EQ(monitor.on_instance_query(100, other), 0);
    // configure would write M3 Photo again, so the file is replaced directly. After that even a
    // foreign identifier gets 1.
    root_.write_file("C/WINDOWS/system32/spool", "printers.ini", "[Printer Elsewhere]\nPort = FILE:\nDriver = D\n");
    EXPECT_EQ(monitor.on_instance_query(100, other), 1);  // its printer is gone
}

}  // namespace

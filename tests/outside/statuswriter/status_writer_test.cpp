// The status writer: what it publishes, how it answers the monitor's cancel and retry, and
// its scripts.
#include "statuswriter/status_writer.h"

#include <gtest/gtest.h>

#include <thread>

#include "../../statusmon/monitor_root.h"
#include "host/last_error.h"
#include "spooler/errors.h"

using namespace std::chrono_literals;

namespace {

using statuswriter::ScriptStep;

// Codes may be written in hex or decimal: 122 comes back as 0x7A. The part after the colon is
// either a number of milliseconds, which makes a Show step, or the word retry, which makes a
// WaitRetry step that holds its code until the monitor answers. Steps without a code are bare
// words.
TEST(WriterScript, ParsesEveryKindOfStep) {
    const auto steps = statuswriter::parse_script("0x202:150,122:retry,offline,online,close");
    ASSERT_TRUE(steps) << steps.message();
    // The count is asserted, not just expected, because the lines below index up to element 4.
    ASSERT_EQ(steps->size(), 5u);
    EXPECT_EQ((*steps)[0].kind, ScriptStep::Kind::Show);
    EXPECT_EQ((*steps)[0].code, 0x202u);
    EXPECT_EQ((*steps)[0].duration, 150ms);
    EXPECT_EQ((*steps)[1].kind, ScriptStep::Kind::WaitRetry);
    EXPECT_EQ((*steps)[1].code, 0x7Au);
    EXPECT_EQ((*steps)[2].kind, ScriptStep::Kind::Offline);
    EXPECT_EQ((*steps)[3].kind, ScriptStep::Kind::Online);
    EXPECT_EQ((*steps)[4].kind, ScriptStep::Kind::Close);
}

class BadScripts : public ::testing::TestWithParam<const char*> {};
// The reason has to name the script step, so that whoever typed the script can tell which kind of
// input was refused.
TEST_P(BadScripts, AreRefusedWithAReason) {
    const auto steps = statuswriter::parse_script(GetParam());
    ASSERT_FALSE(steps);
    EXPECT_NE(steps.message().find("script step"), std::string::npos);
}
// In order: no duration, a word where a code belongs, an empty duration, a word that is not retry,
// a code one past the 16-bit range (0xFFFF is the largest that fits), and a duration of 9999999
// ms, which is refused as well.
INSTANTIATE_TEST_SUITE_P(, BadScripts, ::testing::Values("0x7A", "paper:100", "0x7A:", "0x7A:soon", "0x10000:5", "0x7A:9999999"));

struct Mapping {
    std::uint32_t error;
    std::uint32_t code;
};
class DeliveryCodes : public ::testing::TestWithParam<Mapping> {};
// Error 0 gives code 0, so a delivery without trouble shows none. The other errors fall into three
// groups: a missing file or path gives 0x400, a port that does not respond gives 0x90, and a
// failed or full write gives 0x91.
TEST_P(DeliveryCodes, ShowThePortsTrouble) {
    EXPECT_EQ(statuswriter::code_for_delivery_error(GetParam().error), GetParam().code);
}
INSTANTIATE_TEST_SUITE_P(, DeliveryCodes,
                         ::testing::Values(Mapping{0, 0}, Mapping{host::kErrorFileNotFound, 0x400},
                                           Mapping{host::kErrorPathNotFound, 0x400},
                                           Mapping{spooler::kErrorNotReady, 0x90},
                                           Mapping{spooler::kErrorBrokenPipe, 0x90},
                                           Mapping{spooler::kErrorTimeout, 0x90},
                                           Mapping{spooler::kErrorWriteFault, 0x91},
                                           Mapping{spooler::kErrorDiskFull, 0x91}));

// The fixture holds the monitor's end of the channel while each test starts the writer's end on
// the same printer name. What one side stores is then read back through the other.
class Writer : public ::testing::Test {
protected:
    void SetUp() override {
        monitor_ = statusmon::OpenStatusChannel(u"M3 Photo");
        ASSERT_TRUE(monitor_);
    }
    template <typename F>
    static bool eventually(F&& condition) {
        // Polls up to 300 times, 10 ms apart, so a condition that never holds costs about three
        // seconds before the test fails. It is for effects that arrive some time after the monitor
        // signals.
        for (int i = 0; i < 300; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // Declared before monitor_, so it is constructed first and destroyed last; the channel is
    // opened and closed while the root still exists.
    montest::MonitorRoot root_;
    std::optional<statusmon::StatusChannel> monitor_;
};

// Starting is enough to publish the document name, the active flag, the enabled button and code
// 0x202. Finishing clears the flag and leaves a close command for the monitor to find.
TEST_F(Writer, PublishesTheJobAndClosesTheMonitorAtTheEnd) {
    auto writer = statuswriter::StatusWriter::start(u"M3 Photo", u"Holiday.jpg");
    ASSERT_TRUE(writer);
    EXPECT_EQ(monitor_->GetWriterActive(), 1u);
    EXPECT_EQ(monitor_->GetDocumentName(), u"Holiday.jpg");
    EXPECT_EQ(monitor_->GetStatusCode(), 0x202u);
    EXPECT_EQ(monitor_->GetButtonEnabled(), 1u);
    writer->publish_status(0x87);
    EXPECT_EQ(monitor_->GetStatusCode(), 0x87u);
    writer->finish();
    EXPECT_EQ(monitor_->GetWriterActive(), 0u);
    EXPECT_EQ(monitor_->GetCommand(), statusmon::STATUS_CMD_CLOSE);
}

TEST_F(Writer, NoPrinterNoWriter) { EXPECT_FALSE(statuswriter::StatusWriter::start(u"Nobody's printer", u"x")); }

TEST_F(Writer, TheMonitorsCancelCancelsTheJobItPrints) {
    const auto h = spooler::open_printer(u"M3 Photo");
    const auto id = spooler::start_doc_printer(h, {u"Holiday.jpg"});
    ASSERT_NE(id, 0u);
    auto writer = statuswriter::StatusWriter::start(u"M3 Photo", u"Holiday.jpg");
    ASSERT_TRUE(writer);
    // Ties the writer to the spooler job; the id is what links a cancel in the monitor to the job
    // opened through h.
    writer->set_job(id);
    // Atomic, because the callback may run on another thread while the test polls the flag.
    std::atomic<bool> told{false};
    writer->on_cancel = [&] { told = true; };
    // The command is stored before the signal, so it is already there when the writer looks.
    monitor_->SetCommand(statusmon::STATUS_CMD_CANCEL);
    monitor_->SignalStatusChange();
    EXPECT_TRUE(eventually([&] { return told.load(); }));
    // These checks do not poll, so the flag, the abort and the reset of the command to NONE must
    // be finished before on_cancel is called.
    EXPECT_TRUE(writer->cancelled());
    EXPECT_TRUE(spooler::job_aborted(h));
    EXPECT_EQ(monitor_->GetCommand(), statusmon::STATUS_CMD_NONE);
    const std::uint8_t byte = 0;
    // Once aborted, the job takes no more bytes and cannot be ended normally, and nothing of it
    // reaches the port.
    EXPECT_FALSE(spooler::write_printer(h, std::span(&byte, 1)));
    EXPECT_FALSE(spooler::end_doc_printer(h));
    EXPECT_FALSE(root_.port_exists());
    spooler::close_printer(h);
}

TEST_F(Writer, RetryEndsAPausedStepAndTheScriptGoesOn) {
    auto writer = statuswriter::StatusWriter::start(u"M3 Photo", u"Holiday.jpg");
    ASSERT_TRUE(writer);
    writer->play(*statuswriter::parse_script("0x7A:retry,0x202:10"));
    EXPECT_TRUE(eventually([&] { return monitor_->GetStatusCode() == 0x7Au; }));
    // Gives the script time to run on by mistake: the next step lasts only 10 ms, so a pause that
    // did not hold would already show 0x202 here.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(monitor_->GetStatusCode(), 0x7Au);  // still waiting
    monitor_->SetCommand(statusmon::STATUS_CMD_RETRY);
    monitor_->SignalStatusChange();
    EXPECT_TRUE(writer->wait_script());
    // The last code shown stays in place after the script has ended.
    EXPECT_EQ(monitor_->GetStatusCode(), 0x202u);
}

TEST_F(Writer, OfflineStepsSetThePrintersAttribute) {
    auto writer = statuswriter::StatusWriter::start(u"M3 Photo", u"Holiday.jpg");
    ASSERT_TRUE(writer);
    writer->play(*statuswriter::parse_script("offline"));
    // The attribute is read only after the script has ended, as play does not promise that the
    // step has been carried out when it returns.
    ASSERT_TRUE(writer->wait_script());
    const auto h = spooler::open_printer(u"M3 Photo");
    EXPECT_NE(spooler::get_printer(h)->attributes & spooler::kAttributeWorkOffline, 0u);
    spooler::close_printer(h);
}

}  // namespace

// prnmon as a program, with the status writer's simulator in another process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "../platform/ipc/peer_process.h"
#include "monitor_root.h"
#include "spooler/errors.h"

using namespace std::chrono_literals;

namespace {

using ipctest::PeerProcess;

// Runs the real programs as child processes and follows them by the lines they print, such as
// ready, active and closed. Reading those lines also sets the order: a test goes on only when the
// other process has got that far.
class Prnmon : public ::testing::Test {
protected:
    // Asks the running monitor what it shows, as "key=value" lines.
    static std::map<std::string, std::string> state(PeerProcess& monitor) {
        // The program takes commands on its input; the peer helper keeps that pipe.
        monitor.send_line("state");
        std::map<std::string, std::string> fields;
        // An empty line ends the loop as well as "end". Each line is split at its first '=', so a
        // value may contain further ones.
        for (std::string line = monitor.read_line(); !line.empty() && line != "end"; line = monitor.read_line()) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return fields;
    }
    // Polls the monitor until `key` shows `value` (the watcher refreshes within a second).
    static bool shows(PeerProcess& monitor, const std::string& key, const std::string& value) {
        // 100 tries with 50 ms between them wait at least five seconds before giving up.
        for (int i = 0; i < 100; ++i) {
            if (state(monitor)[key] == value) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Does not wait for "ready", since some tests expect the program to exit without ever printing
    // it.
    static std::unique_ptr<PeerProcess> start_monitor(const std::string& printer) {
        auto monitor = std::make_unique<PeerProcess>(M3_PRNMON, std::vector<std::string>{printer}, false);
        return monitor;
    }

    montest::MonitorRoot root_;
};

TEST_F(Prnmon, ShowsTheSimulatedSessionAndClosesWithExitCodeOne) {
    auto monitor = start_monitor("M3 Photo");
    ASSERT_EQ(monitor->read_line(), "ready");
    // The 0x7A and 0x87 steps each hold until Retry is pressed, so every "click 1004" below moves
    // the writer on by one step; the second one lets it reach "close", which shuts the monitor's
    // window.
    PeerProcess writer(M3_STATUS_WRITER, {"M3 Photo", "Holiday.jpg", "0x202:200,0x7A:retry,0x87:retry,close"}, false);
    ASSERT_EQ(writer.read_line(), "active");
    // Line ends arrive as the visible characters \r\n, which keeps each value on one line; hence
    // the doubled backslashes in the literal.
    EXPECT_TRUE(shows(*monitor, "message", "Load paper. (U7A)\\r\\n"));
    auto fields = state(*monitor);
    EXPECT_EQ(fields["document"], "Holiday.jpg");
    EXPECT_EQ(fields["button"], "&Cancel Printing");
    EXPECT_EQ(fields["button_enabled"], "1");
    monitor->send_line("click 1004");
    EXPECT_TRUE(shows(*monitor, "message", "Load a new ink cassette. (U87)\\r\\n"));
    const auto png = (root_.path() / "ink.png").string();
    monitor->send_line("png " + png);
    EXPECT_EQ(monitor->read_line(), "painted");
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    monitor->send_line("click 1004");
    EXPECT_EQ(writer.read_line(), "played");
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(monitor->read_line(), "closed");
    // Exit code 1 means that a window was up and has closed; the tests that expect no window get
    // 0.
    EXPECT_EQ(monitor->wait(), 1);
}

TEST_F(Prnmon, CancelPrintingStopsTheJobAndNothingReachesThePort) {
    auto monitor = start_monitor("M3 Photo");
    ASSERT_EQ(monitor->read_line(), "ready");
    PeerProcess job(M3_SPOOL_PEER, {"print", "M3 Photo", "200000"});
    // rfind with position 0 checks the start of the line only, as the rest of it may vary.
    ASSERT_EQ(job.read_line().rfind("started ", 0), 0u);
    PeerProcess writer(M3_STATUS_WRITER, {"M3 Photo", "Peer document", "0x202:retry"}, false);
    ASSERT_EQ(writer.read_line(), "active");
    EXPECT_TRUE(shows(*monitor, "document", "Peer document"));
    monitor->send_line("click 1003");
    EXPECT_EQ(writer.read_line(), "cancelled");
    EXPECT_EQ(writer.wait(), 1);
    // The job may end only after the writer has exited. Closing its input sooner could let it
    // finish before the cancel took hold, and the port file would then appear.
    job.close_input();
    EXPECT_EQ(job.read_line(), "ended 0 " + std::to_string(spooler::kErrorPrintCancelled));
    EXPECT_FALSE(root_.port_exists());
    EXPECT_EQ(monitor->read_line(), "closed");
    EXPECT_EQ(monitor->wait(), 1);
}

TEST_F(Prnmon, ASecondMonitorForThePrinterEndsAtOnceWithExitCodeZero) {
    auto first = start_monitor("M3 Photo");
    // Waiting for "ready" makes sure the first monitor is established before the second one
    // starts; otherwise either could win.
    ASSERT_EQ(first->read_line(), "ready");
    auto second = start_monitor("M3 Photo");
    EXPECT_EQ(second->wait(), 0);
    // Backslashes are escaped too, so the one in C:\output arrives doubled and takes four in the
    // literal.
    EXPECT_EQ(state(*first)["title"], "M3 Photo - C:\\\\output\\\\photo.prn");
    first->send_line("close");
    EXPECT_EQ(first->read_line(), "closed");
    EXPECT_EQ(first->wait(), 1);
}

// Both cases end before a window is made: To File is configured but prints to FILE:, and the other
// name is not in printers.ini at all.
TEST_F(Prnmon, NoMonitorForThePrintToFilePortOrAnUnknownPrinter) {
    EXPECT_EQ(start_monitor("To File")->wait(), 0);
    EXPECT_EQ(start_monitor("Nobody's printer")->wait(), 0);
}

TEST_F(Prnmon, AnInputScriptDrivesTheWindowHeadless) {
    PeerProcess writer(M3_STATUS_WRITER, {"M3 Photo", "Holiday.jpg", "0x7A:60000"}, false);
    ASSERT_EQ(writer.read_line(), "active");
    const auto script = root_.path() / "cancel.script";
    // The wait gives the watcher, which refreshes within a second, time to show the document
    // before the expectations are checked. Control 1014 holds the document name and 1003 is the
    // cancel button.
    std::ofstream(script) << "wait 1500\n"
                             "expect-text 1014 Holiday.jpg\n"
                             "expect-text 1003 &Cancel Printing\n"
                             "snapshot paper-out.png\n"
                             "click 1003\n";
    PeerProcess monitor(M3_PRNMON, {"--script", script.string(), "M3 Photo"}, false);
    ASSERT_EQ(monitor.read_line(), "ready");
    EXPECT_EQ(writer.read_line(), "cancelled");
    EXPECT_EQ(writer.wait(), 1);
    EXPECT_EQ(monitor.read_line(), "closed");
    EXPECT_EQ(monitor.wait(), 1);
    // The script names the snapshot without a folder, and the picture is expected beside the
    // script.
    EXPECT_GT(std::filesystem::file_size(root_.path() / "paper-out.png"), 1000u);
}

// "press" is not a command that scripts know, so the program must give up with code 0 instead of
// opening a window and failing halfway.
TEST_F(Prnmon, AMalformedInputScriptMakesNoWindow) {
    const auto script = root_.path() / "bad.script";
    std::ofstream(script) << "press 1003\n";
    PeerProcess monitor(M3_PRNMON, {"--script", script.string(), "M3 Photo"}, false);
    EXPECT_EQ(monitor.wait(), 0);
}

TEST_F(Prnmon, TheEndOfTheSessionClosesTheWindow) {
    auto monitor = start_monitor("M3 Photo");
    ASSERT_EQ(monitor->read_line(), "ready");
    // Ending the process from outside must still take the ordinary way out, with "closed" printed
    // and exit code 1.
    monitor->terminate();
    EXPECT_EQ(monitor->read_line(), "closed");
    EXPECT_EQ(monitor->wait(), 1);
}

}  // namespace

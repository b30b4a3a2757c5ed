// prnmon's window on the headless window system: where it sits, what its view shows after
// changes from other threads, and that its buttons and close command reach the monitor.
#include "status_window.h"
#include "view_template.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "host/modules.h"
#include "monitor_root.h"

namespace {

using namespace host::win;
using statusmon::IDC_BUTTON;
using statusmon::IDC_MESSAGE;
using statusmon::IDC_RETRY;

// The test thread creates the window and so is the window thread. Changes made through the
// window's methods are queued, and they take effect only when a test calls pump.
class StatusWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The display has to be started before a window can be created on it.
        ASSERT_TRUE(start_display(Backend::headless));
        window_ = statusmon::StatusWindow::create();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        window_.reset();
    }
    // Runs what other threads queued for the window thread.
    static void pump() {
        // Returns as soon as the queue is empty instead of waiting for more, so the test gets
        // control back.
        MSG msg;
        while (peek_message(&msg, nullptr, 0, 0, PM_REMOVE)) dispatch_message(&msg);
    }
    // Reads the description afresh on each call, so a map taken before a pump does not show what
    // the pump changed.
    std::map<std::string, std::string> shown() const {
        std::map<std::string, std::string> fields;
        std::istringstream lines(window_->describe());
        for (std::string line; std::getline(lines, line);) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return fields;
    }

    montest::MonitorRoot root_;
    std::unique_ptr<statusmon::StatusWindow> window_;
};

TEST_F(StatusWindowTest, SitsInTheWorkAreasCornerWithTheViewFillingItsClientArea) {
    const HWND frame = window_->frame();
    EXPECT_EQ(find_window(u"ZephPrtSmon", u""), frame);
    EXPECT_EQ(get_window_text(frame), u"ZephPSM");
    // Checks only that the bits of the mask are all set; other style bits are free to vary.
    EXPECT_EQ(static_cast<DWORD>(get_window_long_ptr(frame, GWL_STYLE)) & 0xC20000u, 0xC20000u);
    RECT outer{}, view{}, work = get_work_area();
    ASSERT_TRUE(get_window_rect(frame, &outer));
    ASSERT_TRUE(get_client_rect(window_->view(), &view));
    // The frame keeps 2 pixels from the right and bottom edges: with a work area ending at 1024 it
    // ends at 1022.
    EXPECT_EQ(outer.right, work.right - 2);
    EXPECT_EQ(outer.bottom, work.bottom - 2);
    // One menu bar taller than the dialog, and the view fills all of it.
    const DialogTemplate* dialog = &statusmon::view_template();
    EXPECT_EQ(outer.bottom - outer.top, dialog->cy + statusmon::kMenuBarHeight);
    EXPECT_EQ(outer.right - outer.left, dialog->cx);
    EXPECT_EQ(view.bottom, outer.bottom - outer.top);
    EXPECT_EQ(view.right, outer.right - outer.left);
    // Resized, the frame keeps the view filling its client area.
    ASSERT_TRUE(move_window(frame, 0, 0, 500, 400, 1));
    // There is no pump before this check: the frame has to resize the view while move_window is
    // still running.
    ASSERT_TRUE(get_client_rect(window_->view(), &view));
    EXPECT_EQ(view.right, 500);
    EXPECT_EQ(view.bottom, 400);
}

TEST_F(StatusWindowTest, ChangesFromAWorkerShowOnceTheWindowThreadRuns) {
    std::thread worker([this] {
        window_->set_title(u"M3 Photo - USB001");
        window_->set_control_text(IDC_MESSAGE, u"Load paper. (U7A)\r\n");
        window_->set_control_text(IDC_BUTTON, u"&Cancel Printing");
        window_->enable_control(IDC_BUTTON, true);
        window_->show_control(IDC_RETRY, false);
        window_->show_frame(false);
    });
    // After the join all six changes have been queued, so the message that is still empty below
    // proves they were held back and not merely late.
    worker.join();
    EXPECT_EQ(shown()["message"], "");  // nothing changes behind the window thread's back
    pump();
    auto fields = shown();
    EXPECT_EQ(fields["title"], "M3 Photo - USB001");
    EXPECT_EQ(fields["message"], "Load paper. (U7A)\\r\\n");
    EXPECT_EQ(fields["button"], "&Cancel Printing");
    EXPECT_EQ(fields["button_enabled"], "1");
    EXPECT_EQ(fields["retry_shown"], "0");
    EXPECT_EQ(fields["frame_shown"], "0");
    // The close is queued like the other changes, and the window is gone only after the next pump.
    window_->post_close();
    pump();
    EXPECT_FALSE(is_window(window_->frame()));
}

TEST_F(StatusWindowTest, RendersTheRealWindowAsPng) {
    window_->set_control_text(IDC_MESSAGE, u"A paper jam has occurred. (U73)\r\n");
    show_window(window_->frame(), SW_SHOW);
    pump();
    const auto file = root_.path() / "window.png";
    ASSERT_TRUE(render_window_png(window_->frame(), file));
    // The size only rules out an empty or broken picture; the pixels are not compared.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

// The button, its keyboard shortcut's system close command and the frame's close request
// all cancel; none of them closes the window.
struct CancelCase {
    const char* name;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*press)(const statusmon::StatusWindow&);
};

class CancelCommands : public StatusWindowTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelCommands, ReachTheMonitorAndLeaveTheWindowOpen) {
    // The writer's end comes first, since set_up fails when the printer has no channel.
    auto writer = statusmon::OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(writer);
    statusmon::Monitor monitor(u"M3 Photo", *window_);
    ASSERT_TRUE(monitor.set_up(false));
    window_->attach(monitor);
    // An active writer makes the cancel appear as a command in the channel; without one the
    // monitor would turn to the spooler and the command would stay unset.
    writer->SetWriterActive(1);
    writer->SetButtonEnabled(1);
    monitor.status_pass();
    // The status pass only queues the enabling, so without this pump the button would still be
    // disabled when it is pressed. The pump after the press is needed likewise, to show it
    // disabled again.
    pump();
    ASSERT_TRUE(is_window_enabled(get_dlg_item(window_->view(), IDC_BUTTON)));
    GetParam().press(*window_);
    pump();
    EXPECT_EQ(writer->GetCommand(), statusmon::STATUS_CMD_CANCEL);
    EXPECT_FALSE(is_window_enabled(get_dlg_item(window_->view(), IDC_BUTTON)));
    EXPECT_TRUE(is_window(window_->frame()));
    // The window outlives this local monitor, so the monitor is shut down before it goes out of
    // scope.
    monitor.shut_down();
}

// All three use send_message, so the window has handled the request by the time press returns, and
// only the queued changes are left for the pump.
INSTANTIATE_TEST_SUITE_P(
    Commands, CancelCommands,
    ::testing::Values(
        CancelCase{"Button", [](const statusmon::StatusWindow& w) {
                       send_message(get_dlg_item(w.view(), IDC_BUTTON), BM_CLICK, 0, 0);
                   }},
        CancelCase{"SystemClose", [](const statusmon::StatusWindow& w) {
                       send_message(w.frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
                   }},
        CancelCase{"CloseRequest", [](const statusmon::StatusWindow& w) { send_message(w.frame(), WM_CLOSE, 0, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusWindowTest, RetryReachesTheMonitor) {
    auto writer = statusmon::OpenStatusChannel(u"M3 Photo");
    ASSERT_TRUE(writer);
    statusmon::Monitor monitor(u"M3 Photo", *window_);
    ASSERT_TRUE(monitor.set_up(false));
    window_->attach(monitor);
    // Takes the same text that prnmon accepts on its input, where 1004 is the Retry button. It is
    // queued too, so nothing reaches the monitor before the pump.
    window_->post_input("click 1004");
    pump();
    EXPECT_EQ(writer->GetCommand(), statusmon::STATUS_CMD_RETRY);
    monitor.shut_down();
}

}  // namespace

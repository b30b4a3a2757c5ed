#pragma once
// A view for the monitor's tests: it records what the window would show and queues the
// close request, so the passes can be checked without a window.
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "statusmon/monitor.h"

namespace statusmon {

struct FrameState {
    std::u16string title = u"ZephPSM";
    std::map<int, std::u16string> texts;
    std::map<int, bool> enabled{{IDC_BUTTON, false}, {IDC_RETRY, false}};
    std::map<int, bool> shown{{IDC_BUTTON, true}, {IDC_RETRY, true}};
    bool frame_shown = true;
};

class HeadlessFrame final : public MonitorView {
public:
    void set_title(const std::u16string& title) override;
    void set_control_text(int id, const std::u16string& text) override;
    void enable_control(int id, bool enabled) override;
    void show_control(int id, bool shown) override;
    void show_frame(bool shown) override;
    void post_close() override;

    void post(std::string command);
    std::string next_command();  // blocks; "close" once a close was posted

    FrameState state() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::string> commands_;
    FrameState state_;
};

}  // namespace statusmon

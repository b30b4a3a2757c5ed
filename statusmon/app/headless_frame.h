#pragma once
// The monitor's frame without a display: it keeps what the window would show, says it
// on request and paints it into a PNG the size of the real window.
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "host/result.h"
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

    // The window thread's queue: commands from outside and the close request.
    void post(std::string command);
    std::string next_command();  // blocks; "close" once a close was posted

    FrameState state() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::string> commands_;
    FrameState state_;
};

// One line per field ("title=...", texts with CR and LF escaped), then "end".
std::string describe(const FrameState& state);

// The window as it would look: caption, the dialog's controls, the sunken lines.
host::Status paint_png(const FrameState& state, const std::string& path);

}  // namespace statusmon

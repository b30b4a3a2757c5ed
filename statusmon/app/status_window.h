#pragma once
// prnmon's window on the host window system: a frame of class "ZephPrtSmon" with dialog
// 200 of the program's own resources as its view, in the bottom-right corner of the work area.
//
// The watchers change the window from their threads through MonitorView; every change is
// queued and carried out on the window thread, which never waits for them. Lines of the
// program's input ("click ID", "state", "png PATH", "close") go through the same queue,
// so they see every change queued before them.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "host/modules.h"
#include "host/win.h"
#include "statusmon/monitor.h"

namespace statusmon {

inline constexpr int kViewDialogId = 200;
inline constexpr int kMenuBarHeight = 19;  // the frame's client area is this much taller than the view

class StatusWindow final : public MonitorView {
public:
    // nullptr when the class, the frame or its view cannot be made.
    static std::unique_ptr<StatusWindow> create();
    ~StatusWindow() override;
    StatusWindow(const StatusWindow&) = delete;
    StatusWindow& operator=(const StatusWindow&) = delete;

    // The buttons and the frame's close command reach this monitor from now on.
    void attach(Monitor& monitor) { monitor_ = &monitor; }
    host::win::HWND frame() const { return frame_; }
    host::win::HWND view() const { return view_; }

    void set_title(const std::u16string& title) override;
    void set_control_text(int id, const std::u16string& text) override;
    void enable_control(int id, bool enabled) override;
    void show_control(int id, bool shown) override;
    void show_frame(bool shown) override;
    void post_close() override;

    // From any thread: a line of the program's input, run on the window thread; its
    // answer goes to standard output.
    void post_input(std::string line);
    // Window thread: what the window shows, one "key=value" line a field, then "end".
    std::string describe() const;

private:
    StatusWindow() = default;
    static host::win::LRESULT frame_proc(host::win::HWND, host::win::UINT, host::win::WPARAM, host::win::LPARAM);
    static host::win::INT_PTR view_proc(host::win::HWND, host::win::UINT, host::win::WPARAM, host::win::LPARAM);
    void queue(std::function<void()> action);
    void run_queued();
    void run_input(const std::string& line);
    void place_in_work_area();
    void command(int id);

    host::win::HWND frame_ = nullptr;
    host::win::HWND view_ = nullptr;
    Monitor* monitor_ = nullptr;
    std::mutex mutex_;
    std::deque<std::function<void()>> queued_;
};

}  // namespace statusmon

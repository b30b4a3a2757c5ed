#pragma once
// prnmon's logic: the start-up checks, the status and spooler watchers, the button and the
// instance query, over a view that stands for its window.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "statusmon/status_channel.h"

namespace statusmon {

inline constexpr char kWindowClass[] = "ZephPrtSmon";
inline constexpr std::uint32_t kInstanceQueryTag = 100;
// How long a running monitor may take to answer the instance query; silence is no answer.
inline constexpr std::chrono::milliseconds kInstanceQueryTimeout{1000};

enum : int { IDC_BUTTON = 1003, IDC_RETRY = 1004, IDC_DOCUMENT = 1014, IDC_MESSAGE = 1029 };

// What the monitor does to its window. The watchers call it from their threads; an
// implementation hands the change to the window thread.
class MonitorView {
public:
    virtual ~MonitorView() = default;
    virtual void set_title(const std::u16string& title) = 0;
    virtual void set_control_text(int id, const std::u16string& text) = 0;
    virtual void enable_control(int id, bool enabled) = 0;
    virtual void show_control(int id, bool shown) = 0;
    virtual void show_frame(bool shown) = 0;  // shown: also brought up to date
    virtual void post_close() = 0;
};

enum class StartUp { Proceed, Exit };

// Before any window: a printer without a channel, on the "FILE:" port, or with a monitor
// already running (one answering the instance query) gets no monitor.
StartUp start_up_checks(std::u16string_view printer_name);

// The instance query's answer for a monitor of `printer_name` with the channel identifier.
std::intptr_t answer_instance_query(std::u16string_view printer_name, std::span<const std::uint8_t, 16> identifier,
                                    std::uint32_t tag, std::span<const std::uint8_t> data);

class Monitor {
public:
    Monitor(std::u16string printer_name, MonitorView& view);
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Opens the channel and starts the watchers (unless `start_watchers` is false, for
    // tests that drive the passes themselves); false when the channel cannot be opened.
    bool set_up(bool start_watchers = true);
    // One refresh of the view from the channel; false once the writer asked to close.
    bool status_pass();
    // One look at the spooler for an offline printer.
    void spooler_pass();
    // Button 1003 and the frame's close command.
    void on_cancel();
    // Button 1004.
    void on_retry();
    std::intptr_t on_instance_query(std::uint32_t tag, std::span<const std::uint8_t> data);
    // After the window is gone: stops the watchers, says the monitor is gone, closes.
    void shut_down();

    bool spooler_watcher_running() const { return spooler_running_; }
    StatusChannel* channel() { return channel_ ? &*channel_ : nullptr; }

private:
    void status_watcher();
    void spooler_watcher();
    void stop_spooler_watcher();
    void cancel_through_spooler();

    std::u16string printer_;
    MonitorView& view_;
    std::optional<StatusChannel> channel_;
    std::array<std::uint8_t, 16> identifier_{};
    std::u16string shown_document_;
    std::mutex mutex_;  // guards shown_document_ and the sleep of the spooler watcher
    std::condition_variable wake_;
    std::atomic<bool> stop_status_{false};
    std::atomic<bool> stop_spooler_{false};
    std::atomic<bool> spooler_running_{false};
    std::thread status_thread_;
    std::thread spooler_thread_;
};

}  // namespace statusmon

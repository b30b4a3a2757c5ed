#pragma once
// The status writer: the component that drives the printer while a job prints and tells
// the printer's monitor about it through the status channel. It publishes the document
// name, the progress, a status code and WriterActive; it cancels the job when the monitor
// asks and resumes a paused session on Retry; at the end it asks the monitor to close.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "statusmon/status_channel.h"

namespace statuswriter {

// Status codes the writer uses beyond the printer's own.
enum : std::uint32_t {
    kCodeNone = 0,
    kCodePleaseWait = 0x201,
    kCodePrinting = 0x202,
    kCodeCommunicationError = 0x90,  // the port has no reader
    kCodeUnableToPrint = 0x91,       // a write to the port failed
    kCodeLinkError = 0x400,          // the port's device is missing
};

// The code that shows a delivery failure of the spooler (its last error).
std::uint32_t code_for_delivery_error(std::uint32_t spooler_error);

// One step of a scripted printer session.
struct ScriptStep {
    enum class Kind { Show, WaitRetry, Offline, Online, Close };
    Kind kind = Kind::Show;
    std::uint32_t code = 0;
    std::chrono::milliseconds duration{0};  // Show: how long
};

// "CODE:MS" shows a code for MS milliseconds, "CODE:retry" until the monitor sends Retry,
// "offline"/"online" set the printer's work-offline attribute, "close" ends the session.
// Steps are separated by commas; codes are decimal or 0x hexadecimal.
host::Result<std::vector<ScriptStep>> parse_script(std::string_view text);

class StatusWriter {
public:
    // Opens the printer's channel and says a job is being handled. nullopt when there is
    // no channel; printing goes on without one.
    static std::unique_ptr<StatusWriter> start(std::u16string printer, std::u16string document);
    ~StatusWriter();
    StatusWriter(const StatusWriter&) = delete;
    StatusWriter& operator=(const StatusWriter&) = delete;

    void set_job(std::uint32_t job_id);
    void publish_status(std::uint32_t code);
    void publish_progress(std::uint64_t bytes, std::u16string_view text);
    // Plays the steps on its own thread (the monitor's Retry ends a WaitRetry step).
    void play(std::vector<ScriptStep> steps);
    // Blocks until the script played (false when a cancel stopped it).
    bool wait_script();
    bool cancelled() const { return cancelled_; }
    // WriterActive 0 and the monitor asked to close.
    void finish();

    // Called (on the writer's thread) after the monitor's cancel took effect.
    std::function<void()> on_cancel;

private:
    StatusWriter(std::u16string printer, statusmon::StatusChannel channel);
    void watch();
    void handle_cancel();

    std::u16string printer_;
    std::u16string document_;
    statusmon::StatusChannel channel_;
    std::atomic<std::uint32_t> job_id_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> retry_{false};
    std::atomic<bool> script_done_{false};
    std::atomic<bool> script_ok_{true};
    std::thread watcher_;
    std::thread player_;
    std::atomic<bool> finished_{false};
};

}  // namespace statuswriter

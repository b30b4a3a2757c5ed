/*
 * Runs a printer's monitor between the shared status channel and the view. set_up opens the
 * channel and starts up to two threads: status_watcher answers a pulse with a status_pass that
 * copies the record to the view, and spooler_watcher polls the spooler about once a second until a
 * writer is active. The button handlers store a command and pulse the event; with no writer,
 * on_cancel turns to the spooler itself. start_up_checks comes before all this and queries windows
 * of the same class. shut_down joins the threads before releasing the channel they use.
 */
#include "statusmon/monitor.h"

#include <algorithm>
#include <cstring>

#include "ipc/copy_data.h"
#include "statusmon/status_texts.h"

namespace statusmon {

using namespace std::chrono_literals;

namespace {

// The printer's level-2 description, or nullopt when it cannot be opened or read.
std::optional<spooler::PrinterInfo> printer_info(std::u16string_view name) {
    const auto h = spooler::open_printer(name);
    if (h == spooler::PrinterHandle::None) return std::nullopt;
    auto info = spooler::get_printer(h);
    spooler::close_printer(h);
    return info;
}

}  // namespace

StartUp start_up_checks(std::u16string_view printer_name) {
    std::optional<std::array<std::uint8_t, 16>> identifier;
    {
        // The channel lives in this block only, so it is closed before the queries below, which
        // can take a while. The identifier outlives it as a copy.
        auto channel = OpenStatusChannel(printer_name);
        if (!channel) return StartUp::Exit;
        identifier = channel->GetIdentifier();
    }
    const auto info = printer_info(printer_name);
    if (!info) return StartUp::Proceed;
    if (info->port_name == u"FILE:") return StartUp::Exit;  // print-to-file jobs get no monitor
    // When the mutex could not be had there is no identifier to ask about, so the monitor starts
    // without the instance query.
    if (!identifier) return StartUp::Proceed;
    for (const auto& other : ipc::find_receivers(kWindowClass)) {
        // The queries run one after another, so three silent windows can hold up the start for
        // about 3 seconds. No answer and an answer of 0 both move on to the next window.
        const auto answer = ipc::send_copy_data(other, kInstanceQueryTag, *identifier, kInstanceQueryTimeout);
        if (answer && *answer != 0) return StartUp::Exit;
    }
    return StartUp::Proceed;
}

std::intptr_t answer_instance_query(std::u16string_view printer_name, std::span<const std::uint8_t, 16> identifier,
                                    std::uint32_t tag, std::span<const std::uint8_t> data) {
    if (tag != kInstanceQueryTag) return 0;
    // The size test must come first: std::equal reads as many bytes from identifier as data holds.
    if (data.size() == 16 && std::equal(data.begin(), data.end(), identifier.begin())) return 1;
    // A monitor whose printer was removed lets the new one take over.
    for (const auto& printer : spooler::enum_printers()) {
        if (printer.printer_name == printer_name) return 0;
    }
    return 1;
}

Monitor::Monitor(std::u16string printer_name, MonitorView& view) : printer_(std::move(printer_name)), view_(view) {}

Monitor::~Monitor() { shut_down(); }

bool Monitor::set_up(bool start_watchers) {
    channel_ = OpenStatusChannel(printer_);
    if (!channel_) return false;
    if (const auto id = channel_->GetIdentifier()) identifier_ = *id;
    // Cleared before the watchers start, so that a close command left in the record does not end
    // the new monitor in its first pass.
    channel_->SetCommand(STATUS_CMD_NONE);
    if (const auto info = printer_info(printer_)) {
        view_.set_title(printer_ + u" - " + info->port_name);
    }
    view_.show_control(IDC_BUTTON, true);
    view_.show_control(IDC_RETRY, false);
    const auto writer = channel_->GetWriterActive();
    if (start_watchers) {
        status_thread_ = std::thread([this] { status_watcher(); });
        // The spooler is watched only when the record clearly says there is no writer; a failed
        // read starts no watcher.
        if (writer && *writer == 0) {
            // Set before the thread exists. Set afterwards, it could overwrite the false that a
            // quickly ending watcher stores.
            spooler_running_ = true;
            spooler_thread_ = std::thread([this] { spooler_watcher(); });
        }
    }
    channel_->SetMonitorAlive(1);
    channel_->SignalStatusChange();
    return true;
}

// Reads each field under its own lock and leaves the matching control as it is when a read fails.
// It can run again at any time, since it shows the current record and not a difference.
bool Monitor::status_pass() {
    if (!channel_) return false;
    auto& ch = *channel_;
    const auto offline = ch.GetOffline();
    const bool is_offline = offline && *offline == 1;
    if (offline) {
        if (is_offline) {
            view_.set_control_text(IDC_BUTTON, std::u16string(load_string(IDS_CLOSE)));
            view_.set_control_text(IDC_MESSAGE, offline_message());
        } else {
            view_.set_control_text(IDC_BUTTON, std::u16string(load_string(IDS_CANCEL_PRINTING)));
        }
    }
    if (const auto code = ch.GetStatusCode()) {
        const auto display = compose_status(*code);
        view_.set_control_text(IDC_BUTTON, std::u16string(load_string(display.button_text)));
        // While the printer is offline, the offline message set above must not be replaced by a
        // status message.
        if (!display.message.empty() && !is_offline) view_.set_control_text(IDC_MESSAGE, display.message);
    }
    if (const auto name = ch.GetDocumentName()) {
        {
            // The lock covers only the copy that cancel_through_spooler reads; the view is called
            // after it is released.
            std::lock_guard lock(mutex_);
            shown_document_ = *name;
        }
        view_.set_control_text(IDC_DOCUMENT, *name);
    }
    if (const auto command = ch.GetCommand(); command && *command == STATUS_CMD_CLOSE) {
        // The command is consumed here, so it is not acted on a second time. Returning false then
        // ends status_watcher.
        ch.SetCommand(STATUS_CMD_NONE);
        view_.post_close();
        return false;
    }
    if (const auto enabled = ch.GetButtonEnabled()) view_.enable_control(IDC_BUTTON, *enabled != 0);
    if (const auto writer = ch.GetWriterActive(); writer && *writer == 1) {
        // This only asks the watcher to stop and does not wait for it. stop_spooler_ is not
        // cleared again, so the watcher stays stopped for the rest of this monitor's life.
        stop_spooler_watcher();
        view_.show_frame(true);
    }
    return true;
}

void Monitor::spooler_pass() {
    if (!channel_) return;
    auto& ch = *channel_;
    const auto h = spooler::open_printer(printer_);
    if (h == spooler::PrinterHandle::None) return;
    const auto info = spooler::get_printer(h);
    const auto offline = ch.GetOffline();
    if (info && offline) {
        const std::uint32_t attribute = (info->attributes & spooler::kAttributeWorkOffline) != 0 ? 1 : 0;
        // The record is written and the event pulsed only when the spooler's flag differs from it,
        // for example attribute 1 against a stored 0.
        if (attribute != *offline) {
            ch.SetOffline(attribute);
            ch.SignalStatusChange();
        }
    }
    // Read again because the block above may just have changed it. A printer that has gone offline
    // is therefore handled in the same pass.
    if (const auto now_offline = ch.GetOffline(); now_offline && *now_offline == 1) {
        // One job is enough to decide, so only the first is asked for. With an empty queue the
        // frame is hidden and the button disabled.
        const auto jobs = spooler::enum_jobs(h, 0, 1);
        const bool has_job = jobs && !jobs->empty();
        view_.show_frame(has_job);
        ch.SetButtonEnabled(has_job ? 1 : 0);
        ch.SignalStatusChange();
    }
    spooler::close_printer(h);
}

void Monitor::on_cancel() {
    if (!channel_) return;
    auto& ch = *channel_;
    ch.SetCommand(STATUS_CMD_CANCEL);
    ch.SignalStatusChange();
    view_.enable_control(IDC_BUTTON, false);
    ch.SetButtonEnabled(0);
    ch.SignalStatusChange();
    const auto writer = ch.GetWriterActive();
    // A failed read counts as a writer being present, so the monitor does not delete a job behind
    // its back.
    if (!writer || *writer != 0) return;  // the writer cancels
    // No writer will pick the command up, so it is withdrawn before the monitor cancels the job
    // itself.
    ch.SetCommand(STATUS_CMD_NONE);
    cancel_through_spooler();
}

// With no writer, the monitor cancels the job it shows, and only if it is the user's own:
// the first of the user's jobs with the shown document name (the user's first job when no
// name is shown). Other users' jobs on the printer are not the user's to delete.
void Monitor::cancel_through_spooler() {
    const auto h = spooler::open_printer(printer_);
    if (h == spooler::PrinterHandle::None) return;
    const auto info = spooler::get_printer(h);
    const auto jobs = info ? spooler::enum_jobs(h, 0, info->job_count) : std::nullopt;
    if (jobs) {
        std::u16string shown;
        {
            // The name is copied so that the lock is not held during the spooler calls below.
            std::lock_guard lock(mutex_);
            shown = shown_document_;
        }
        const std::u16string user = spooler::current_user_name();
        for (const auto& job : *jobs) {
            if (job.job_id == 0 || job.user_name != user) continue;
            if (!shown.empty() && job.document_name != shown) continue;
            spooler::set_job(h, job.job_id, spooler::JobCommand::Delete);
            // One click deletes one job at most, even when several share the name.
            break;
        }
    }
    spooler::close_printer(h);
}

void Monitor::on_retry() {
    if (!channel_) return;
    channel_->SetCommand(STATUS_CMD_RETRY);
    channel_->SignalStatusChange();
}

std::intptr_t Monitor::on_instance_query(std::uint32_t tag, std::span<const std::uint8_t> data) {
    return answer_instance_query(printer_, identifier_, tag, data);
}

void Monitor::status_watcher() {
    // A pulse sent before this thread first waits would be lost: show the record as it is.
    if (!status_pass()) return;
    while (!stop_status_) {
        // The bounded wait lets the loop see stop_status_ within about a second even when no pulse
        // comes.
        if (!channel_->WaitStatusChange(1000ms)) continue;
        if (stop_status_) break;
        if (!status_pass()) break;
    }
}

void Monitor::spooler_watcher() {
    while (!stop_spooler_) {
        spooler_pass();
        std::unique_lock lock(mutex_);
        // The predicate sends a spurious wake-up back to sleep and ends the wait at once when a
        // stop is asked for. The lock is released while sleeping and is not held during
        // spooler_pass.
        wake_.wait_for(lock, 1000ms, [this] { return stop_spooler_.load(); });
    }
    spooler_running_ = false;
}

void Monitor::stop_spooler_watcher() {
    {
        // The flag changes under the mutex so that it cannot slip in between the watcher's test of
        // it and its sleep, where the notification would be missed.
        std::lock_guard lock(mutex_);
        stop_spooler_ = true;
    }
    wake_.notify_all();
}

// May be called twice, as by the window's end and then the destructor: the second call finds no
// joinable thread and no channel. It must not run on a watcher's thread, which would then join
// itself.
void Monitor::shut_down() {
    stop_status_ = true;
    stop_spooler_watcher();
    if (status_thread_.joinable()) status_thread_.join();
    if (spooler_thread_.joinable()) spooler_thread_.join();
    if (channel_) {
        // Written after the joins, while the channel is still open, so the other side learns that
        // the monitor has gone.
        channel_->SetMonitorAlive(0);
        channel_->SignalStatusChange();
        CloseStatusChannel(channel_);
    }
}

}  // namespace statusmon

/*
 * Runs a print job's side of the status channel with up to two threads beside the caller's. start
 * publishes the first state and launches the watcher, which polls for the monitor's commands; play
 * launches a player that steps through a script. The threads meet through atomic flags: the
 * watcher sets cancelled_ or retry_, the destructor sets stop_, and the player's waits poll these
 * flags. finish hands the channel over to the monitor once, whichever thread gets there first, and
 * the destructor joins both threads before the members go away.
 */
#include "statuswriter/status_writer.h"

#include <cstdlib>

#include "host/last_error.h"
#include "spooler/errors.h"

namespace statuswriter {

using namespace std::chrono_literals;

// Several spooler errors share one code. An unlisted error counts as a failed write, so a nonzero
// error is not shown as kCodeNone.
std::uint32_t code_for_delivery_error(std::uint32_t error) {
    switch (error) {
        case 0:
            return kCodeNone;
        case host::kErrorFileNotFound:
        case host::kErrorPathNotFound:
            return kCodeLinkError;
        case spooler::kErrorNotReady:
        case spooler::kErrorBrokenPipe:
        case spooler::kErrorTimeout:
            return kCodeCommunicationError;
        default:
            return kCodeUnableToPrint;
    }
}

host::Result<std::vector<ScriptStep>> parse_script(std::string_view text) {
    std::vector<ScriptStep> steps;
    std::size_t at = 0;
    // An empty item is skipped, so "0x202:500,,close" gives two steps. After a trailing comma `at`
    // equals the size and one last empty item is read; without a comma it becomes size + 1, which
    // ends the loop.
    while (at <= text.size()) {
        const auto comma = text.find(',', at);
        const std::string item(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        at = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (item.empty()) continue;
        ScriptStep step;
        if (item == "close") {
            step.kind = ScriptStep::Kind::Close;
        } else if (item == "offline" || item == "online") {
            step.kind = item == "offline" ? ScriptStep::Kind::Offline : ScriptStep::Kind::Online;
        } else {
            const auto colon = item.find(':');
            if (colon == std::string::npos) return host::Error{"script step '" + item + "' is not CODE:MS or CODE:retry"};
            char* end = nullptr;
            const unsigned long code = std::strtoul(item.c_str(), &end, 0);
            // The number must end exactly at the colon, so "12x:5" is refused.
            if (end != item.c_str() + colon || code > 0xFFFF) return host::Error{"script step '" + item + "' has no code"};
            step.code = static_cast<std::uint32_t>(code);
            const std::string rest = item.substr(colon + 1);
            if (rest == "retry") {
                step.kind = ScriptStep::Kind::WaitRetry;
            } else {
                const unsigned long ms = std::strtoul(rest.c_str(), &end, 10);
                // strtoul turns an empty text into 0 without complaint, hence the separate test.
                // The longest step is 600,000 ms, ten minutes.
                if (rest.empty() || *end != '\0' || ms > 600'000) return host::Error{"script step '" + item + "' has no time"};
                step.duration = std::chrono::milliseconds(ms);
            }
        }
        steps.push_back(step);
    }
    return steps;
}

std::unique_ptr<StatusWriter> StatusWriter::start(std::u16string printer, std::u16string document) {
    auto channel = statusmon::OpenStatusChannel(printer);
    if (!channel) return nullptr;
    // The constructor is private, so make_unique could not call it.
    std::unique_ptr<StatusWriter> writer(new StatusWriter(std::move(printer), std::move(*channel)));
    writer->document_ = std::move(document);
    auto& ch = writer->channel_;
    // The fields are set before the one signal, so a monitor woken by it finds them filled in. The
    // watcher starts last because a cancel reads document_, which has no lock. Its raw pointer
    // stays valid because the destructor joins the thread.
    ch.SetDocumentName(writer->document_);
    ch.SetStatusCode(kCodePrinting);
    ch.SetButtonEnabled(1);
    ch.SetWriterActive(1);
    ch.SignalStatusChange();
    writer->watcher_ = std::thread([w = writer.get()] { w->watch(); });
    return writer;
}

StatusWriter::StatusWriter(std::u16string printer, statusmon::StatusChannel channel)
    : printer_(std::move(printer)), channel_(std::move(channel)) {}

// finish comes first so that the monitor is asked to close even if the caller never did so. The
// object must not be destroyed from on_cancel: that runs on the watcher, which would then be
// joining itself.
StatusWriter::~StatusWriter() {
    finish();
    stop_ = true;
    channel_.SignalStatusChange();  // the watcher need not sit out its wait
    if (player_.joinable()) player_.join();
    if (watcher_.joinable()) watcher_.join();
}

void StatusWriter::set_job(std::uint32_t job_id) { job_id_ = job_id; }

void StatusWriter::publish_status(std::uint32_t code) {
    channel_.SetStatusCode(code);
    channel_.SignalStatusChange();
}

void StatusWriter::publish_progress(std::uint64_t bytes, std::u16string_view text) {
    // Clamps instead of truncating: 5,000,000,000 bytes are shown as 4,294,967,295, where a plain
    // cast would give 705,032,704.
    channel_.SetProgress(static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu)), text);
}

void StatusWriter::watch() {
    while (!stop_) {
        channel_.WaitStatusChange(200ms);
        const auto command = channel_.GetCommand();
        if (!command) continue;
        if (*command == statusmon::STATUS_CMD_CANCEL) {
            // The command is cleared before it is acted on, so a new one that arrives during the
            // slower cancel is not wiped by a late reset.
            channel_.SetCommand(statusmon::STATUS_CMD_NONE);
            handle_cancel();
        } else if (*command == statusmon::STATUS_CMD_RETRY) {
            channel_.SetCommand(statusmon::STATUS_CMD_NONE);
            retry_ = true;
        }
    }
}

// The writer cancels its own job through the spooler: the printing thread's next write,
// or the stalled delivery, stops with nothing more delivered.
void StatusWriter::handle_cancel() {
    // Only the first cancel gets past this line. The flag is set before the spooler is called, so
    // the player stops without waiting for that work.
    if (cancelled_.exchange(true)) return;
    const auto h = spooler::open_printer(printer_);
    if (h != spooler::PrinterHandle::None) {
        std::uint32_t id = job_id_;
        if (id == 0) {  // not told: the newest job of ours with our document
            if (const auto jobs = spooler::enum_jobs(h, 0, 1000)) {
                for (const auto& job : *jobs) {
                    if (job.document_name == document_ && job.user_name == spooler::current_user_name()) id = job.job_id;
                }
            }
        }
        // If no job matched, the id is still 0 and nothing is cancelled in the spooler, but
        // on_cancel runs all the same.
        if (id != 0) spooler::set_job(h, id, spooler::JobCommand::Cancel);
        spooler::close_printer(h);
    }
    if (on_cancel) on_cancel();
}

// A previous script must have been joined through wait_script first, because assigning to a
// std::thread that is still joinable terminates the program.
void StatusWriter::play(std::vector<ScriptStep> steps) {
    script_done_ = false;
    player_ = std::thread([this, steps = std::move(steps)] {
        for (const auto& step : steps) {
            if (cancelled_ || stop_) {
                script_ok_ = false;
                break;
            }
            switch (step.kind) {
                case ScriptStep::Kind::Show: {
                    publish_status(step.code);
                    const auto end = std::chrono::steady_clock::now() + step.duration;
                    while (std::chrono::steady_clock::now() < end && !cancelled_ && !stop_) std::this_thread::sleep_for(10ms);
                    break;
                }
                case ScriptStep::Kind::WaitRetry:
                    // Cleared before the code is published: an earlier Retry must not end this
                    // step, and clearing afterwards could lose a quick answer.
                    retry_ = false;
                    publish_status(step.code);
                    while (!retry_ && !cancelled_ && !stop_) std::this_thread::sleep_for(10ms);
                    break;
                case ScriptStep::Kind::Offline:
                case ScriptStep::Kind::Online: {
                    const auto h = spooler::open_printer(printer_);
                    // The current attributes are read first so that just the work-offline bit
                    // changes and the others are written back as they were.
                    if (const auto info = h != spooler::PrinterHandle::None ? spooler::get_printer(h) : std::nullopt) {
                        const auto bits = step.kind == ScriptStep::Kind::Offline
                                              ? info->attributes | spooler::kAttributeWorkOffline
                                              : info->attributes & ~spooler::kAttributeWorkOffline;
                        spooler::set_printer_attributes(h, bits);
                    }
                    spooler::close_printer(h);
                    break;
                }
                case ScriptStep::Kind::Close:
                    finish();
                    break;
            }
        }
        // A cancel during the last step ends the loop without reaching the test at its top, so it
        // is checked once more here.
        if (cancelled_) script_ok_ = false;
        script_done_ = true;
    });
}

// The joinable test allows a call without a script or a second call. With no script and no cancel
// the answer is true.
bool StatusWriter::wait_script() {
    if (player_.joinable()) player_.join();
    return script_ok_ && !cancelled_;
}

void StatusWriter::finish() {
    // A Close step, the caller and the destructor can each get here; the exchange lets one
    // through, so the close request is sent once. The watcher leaves that command in place, as it
    // clears just cancel and retry.
    if (finished_.exchange(true)) return;
    channel_.SetWriterActive(0);
    channel_.SetCommand(statusmon::STATUS_CMD_CLOSE);
    channel_.SignalStatusChange();
}

}  // namespace statuswriter

/*
 * Keeps the spooler's in-process state, namely configuration, open handles and job queue, behind
 * one mutex. Creating a LockedState takes the mutex and brings the state up to date: a full reload
 * after a reset or a change of root, or just a new configuration when printers.ini was rewritten.
 * The functions below that take a State rely on the caller holding that lock. A cancel marker left
 * by another process becomes a local cancel when the job is next checked.
 */
#include "state.h"

#include "shared_queue.h"

#include <algorithm>
#include <set>

#include <sys/stat.h>

#include "host/codepage.h"
#include "host/last_error.h"
#include "host/paths.h"
#include "spooler/errors.h"

namespace spooler::detail {
namespace {

std::mutex g_mutex;
State g_state;

// Size, change time and inode of printers.ini: another process that rewrote it changes it.
std::string file_signature(std::u16string_view drive_path) {
    // This runs on every lock of the state, so the caller's last error has to survive it.
    const auto saved = host::last_error();
    const auto path = host::to_host_path(drive_path);
    host::set_last_error(saved);
    struct stat st {};
    if (!path || ::stat(path->c_str(), &st) != 0) {
        return "none";
    }
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
}

void load(State& state) {
    // Taken before the file is read: if another process writes in between, the stored signature is
    // already out of date and the next lock loads again.
    state.config_signature = file_signature(printers_file());
    const std::u16string path = printers_file();
    if (!host::file_exists(path)) {
        return;  // no printers yet
    }
    const auto bytes = host::read_file(path);
    if (!bytes) {
        state.config_error = "printers.ini: cannot be read";
        return;
    }
    auto parsed = parse_configuration(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!parsed.error.empty()) {
        state.config_error = parsed.error;
        return;
    }
    state.config = std::move(parsed.config);
}

}  // namespace

// Pointers into the configuration from an earlier lock are not valid under a new one, since either
// branch may replace it.
LockedState::LockedState() : lock_(g_mutex), state_(g_state) {
    const auto root = host::root_directory();
    const auto file = printers_file();
    if (!state_.loaded || state_.root != root || state_.printers_file != file) {
        // Handle values are never reused, so a handle from before is never mistaken for a new one.
        const auto next_handle = state_.next_handle;
        state_ = State{};
        state_.next_handle = next_handle;
        state_.root = root;
        state_.printers_file = file;
        state_.loaded = true;
        load(state_);
    } else if (file_signature(file) != state_.config_signature) {
        // Another process changed the printers or their data: take its version, keep the
        // handles and the queue.
        // A file that is gone or cannot be read now keeps the last good configuration.
        State fresh;
        load(fresh);
        // When the load failed the old signature stays too, so the next lock sees a difference and
        // tries again.
        if (fresh.config_error.empty() && fresh.config_signature != "none") {
            state_.config = std::move(fresh.config);
            state_.config_signature = fresh.config_signature;
        }
    }
}

// Returns shared ownership, so a call in progress keeps its handle object even when close_printer
// erases the entry.
std::shared_ptr<Handle> find_handle(State& state, PrinterHandle handle) {
    const auto it = state.handles.find(static_cast<std::uintptr_t>(handle));
    if (it == state.handles.end()) {
        host::set_last_error(host::kErrorInvalidHandle);
        return nullptr;
    }
    return it->second;
}

// For calls that need a printer: a server handle is refused with the same error as an unknown one.
std::shared_ptr<Handle> find_printer_handle(State& state, PrinterHandle handle) {
    auto h = find_handle(state, handle);
    if (h && h->server) {
        host::set_last_error(host::kErrorInvalidHandle);
        return nullptr;
    }
    return h;
}

// The pointer leads into state.config, so use it only while the lock is held.
PrinterConfig* find_printer(State& state, std::u16string_view name) {
    for (auto& p : state.config.printers) {
        if (host::same_file_name(p.name, name)) {
            return &p;
        }
    }
    host::set_last_error(kErrorInvalidPrinterName);
    return nullptr;
}

// On failure the changed configuration is still in memory, so callers put the old values back.
bool save_configuration(State& state) {
    const std::string text = format_configuration(state.config);
    if (!host::write_file(printers_file(), text.data(), text.size())) {
        return false;
    }
    // Without the new signature, the next lock would take this process's own write for another's
    // and load it again.
    state.config_signature = file_signature(printers_file());
    return true;
}

std::u16string spool_directory(const State& state) {
    return state.config.spool_directory.value_or(host::system_directory() + u"\\spool\\PRINTERS");
}

std::vector<ForeignJob> other_processes_jobs(const State& state, std::u16string_view printer) {
    const auto folder = queue_folder();
    if (!folder) {
        return {};
    }
    std::set<std::uint32_t> own;
    for (const auto& job : state.queue) {
        own.insert(job->info.job_id);
    }
    return foreign_jobs(*folder, printer, own);
}

void release_job_output(Handle& h) {
    h.file.reset();
    // The flag is cleared with the port, so a second call does not discard it twice.
    if (h.direct) {
        discard_port(h.port);
        h.direct = false;
    }
}

// Pass a shared_ptr that is not itself an element of state.queue, because erasing shifts the
// elements it would refer to.
void cancel_job(State& state, const std::shared_ptr<Job>& job) {
    // The flag lives in the job, so a thread still holding it learns of the cancel after it has
    // left the queue.
    job->cancelled = true;
    std::erase(state.queue, job);
    if (!job->record_folder.empty()) {
        remove_job_record(*job);
    }
    // While a handle still owns the job its file is left in place; close_printer clears owned
    // before calling.
    if (!job->owned) {
        std::error_code ec;
        std::filesystem::remove(job->file, ec);
    }
}

bool job_cancelled(State& state, const std::shared_ptr<Job>& job) {
    if (job->cancelled) {
        return true;
    }
    // Looks on disk only until a marker is found; after that the flag answers. A job without a
    // record folder cannot be cancelled from outside.
    if (!job->record_folder.empty() && cancel_requested(*job)) {
        cancel_job(state, job);
        return true;
    }
    return false;
}

}  // namespace spooler::detail

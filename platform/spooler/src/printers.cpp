// Printers, ports, printer data and where the spooler keeps its files.
#include <cstdio>

#include "host/last_error.h"
#include "host/paths.h"
#include "spooler/errors.h"
#include "spooler/spooler.h"
#include "shared_queue.h"
#include "state.h"

namespace spooler {

using detail::LockedState;
using detail::State;

namespace {

constexpr std::u16string_view kSpoolDirectoryValue = u"DefaultSpoolDirectory";

// Ids come from a counter that only goes up here, and LockedState carries it across a reload, so a
// closed handle's value is not given out again.
PrinterHandle add_handle(State& state, std::shared_ptr<detail::Handle> handle) {
    const auto id = state.next_handle++;
    state.handles.emplace(id, std::move(handle));
    return static_cast<PrinterHandle>(id);
}

PrinterInfo describe(const State& state, const PrinterConfig& p) {
    PrinterInfo info;
    info.printer_name = p.name;
    info.port_name = p.port;
    info.driver_name = p.driver;
    info.comment = p.comment;
    info.location = p.location;
    info.print_processor = p.print_processor;
    info.datatype = p.datatype;
    info.attributes = p.attributes;
    for (const auto& job : state.queue) {
        info.job_count += host::same_file_name(job->info.printer_name, p.name) ? 1 : 0;
    }
    // The two counts do not overlap: other_processes_jobs leaves out the ids in this process's
    // queue and the records that carry its own process id.
    info.job_count += static_cast<std::uint32_t>(detail::other_processes_jobs(state, p.name).size());
    return info;
}

// Returns a pointer into p.data, good only until that list changes. Names match by the file name
// rule, and a miss sets no error, so callers choose their own.
PrinterData* find_data(PrinterConfig& p, std::u16string_view name) {
    for (auto& [key, value] : p.data) {
        if (host::same_file_name(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

// The server has this one value, worked out on request, so the default folder is reported even
// when none was configured.
std::optional<PrinterData> server_data(const State& state, std::u16string_view name) {
    if (host::same_file_name(name, kSpoolDirectoryValue)) {
        return string_data(detail::spool_directory(state));
    }
    host::set_last_error(host::kErrorFileNotFound);
    return std::nullopt;
}

// Only a string value holding a drive path is accepted, and only under the one known name. The
// change is kept only if it also reaches the file.
bool set_server_data(State& state, std::u16string_view name, const PrinterData& value) {
    const auto text = data_as_string(value);
    if (!host::same_file_name(name, kSpoolDirectoryValue) || !text || !is_drive_path(*text)) {
        host::set_last_error(host::kErrorInvalidParameter);
        return false;
    }
    if (!host::to_host_path(*text)) {
        return false;  // climbs out of the root
    }
    // The old optional is kept whole, so that a failed save can also restore "not set", which is
    // different from an empty path.
    const auto previous = state.config.spool_directory;
    state.config.spool_directory = *text;
    if (!detail::save_configuration(state)) {
        state.config.spool_directory = previous;
        return false;
    }
    return true;
}

}  // namespace

PrinterHandle open_printer(std::u16string_view printer_name) {
    LockedState state;
    if (printer_name.empty()) {
        host::set_last_error(kErrorInvalidPrinterName);
        return PrinterHandle::None;
    }
    const PrinterConfig* p = detail::find_printer(*state, printer_name);
    if (p == nullptr) {
        return PrinterHandle::None;
    }
    auto handle = std::make_shared<detail::Handle>();
    // The handle keeps the configured name and not a pointer, because the configuration can be
    // replaced whenever the state is locked again. Later calls look the printer up anew and fail
    // if it is gone.
    handle->printer = p->name;
    return add_handle(*state, std::move(handle));
}

PrinterHandle open_print_server() {
    LockedState state;
    auto handle = std::make_shared<detail::Handle>();
    handle->server = true;
    return add_handle(*state, std::move(handle));
}

// Closes in two stages: the handle is taken out of the table under the state lock, then its open
// job, if there is one, is dropped under the handle's own lock. The state lock ends before h->io
// is waited for, because the second stage locks the state while holding io, and taking the two in
// opposite orders could deadlock.
bool close_printer(PrinterHandle handle) {
    std::shared_ptr<detail::Handle> h;
    {
        LockedState state;
        h = detail::find_handle(*state, handle);
        if (!h) {
            return false;
        }
        // Once erased, the handle cannot be found by new calls and a second close fails; h keeps
        // the object alive for the rest of this function.
        state->handles.erase(static_cast<std::uintptr_t>(handle));
    }
    // A document left open is abandoned; another thread may still be inside a call on
    // this handle, and finishes before the job goes.
    std::lock_guard io(h->io);
    if (h->job) {
        // The output is closed before the job is cancelled, so the job file is no longer open
        // through this handle when it is deleted.
        detail::release_job_output(*h);
        LockedState state;
        // cancel_job leaves the file of an owned job alone, so ownership has to be given up first.
        h->job->owned = false;
        detail::cancel_job(*state, h->job);  // deletes the job file too
        h->job.reset();
    }
    return true;
}

std::optional<PrinterInfo> get_printer(PrinterHandle handle) {
    LockedState state;
    const auto h = detail::find_printer_handle(*state, handle);
    if (!h) {
        return std::nullopt;
    }
    const PrinterConfig* p = detail::find_printer(*state, h->printer);
    if (p == nullptr) {
        return std::nullopt;
    }
    return describe(*state, *p);
}

std::vector<PrinterInfo> enum_printers() {
    LockedState state;
    std::vector<PrinterInfo> out;
    for (const auto& p : state->config.printers) {
        out.push_back(describe(*state, p));
    }
    return out;
}

std::vector<std::u16string> enum_ports() {
    LockedState state;
    std::vector<std::u16string> out;
    // Keeps the first spelling of a name that differs only by the file name rule. Configured ports
    // therefore win over "FILE:" and over the ports named by printers.
    auto add = [&](const std::u16string& name) {
        for (const auto& existing : out) {
            if (host::same_file_name(existing, name)) {
                return;
            }
        }
        out.push_back(name);
    };
    for (const auto& port : state->config.ports) {
        add(port.name);
    }
    add(u"FILE:");
    for (const auto& p : state->config.printers) {
        add(p.port);
    }
    return out;
}

// Replaces the whole attribute word, so a caller changing one bit must pass the others back as
// well.
bool set_printer_attributes(PrinterHandle handle, std::uint32_t attributes) {
    std::u16string back_online;
    {
        LockedState state;
        const auto h = detail::find_printer_handle(*state, handle);
        PrinterConfig* p = h ? detail::find_printer(*state, h->printer) : nullptr;
        if (p == nullptr) {
            return false;
        }
        const auto previous = p->attributes;
        p->attributes = attributes;
        if (!detail::save_configuration(*state)) {
            p->attributes = previous;
            return false;
        }
        // Only a change from offline to online counts: setting the attributes of a printer that
        // was already online releases nothing.
        if ((previous & kAttributeWorkOffline) != 0 && (attributes & kAttributeWorkOffline) == 0) {
            back_online = p->name;
        }
    }
    // Runs after the block above has released the state lock, so held jobs are not delivered while
    // this call keeps other threads out of the spooler.
    if (!back_online.empty()) {
        detail::deliver_held_jobs(back_online);
    }
    return true;
}

std::optional<PrinterData> get_printer_data(PrinterHandle handle, std::u16string_view name) {
    LockedState state;
    const auto h = detail::find_handle(*state, handle);
    if (!h) {
        return std::nullopt;
    }
    // A server handle has no printer name, so it must branch off before the printer lookup.
    if (h->server) {
        return server_data(*state, name);
    }
    PrinterConfig* p = detail::find_printer(*state, h->printer);
    if (p == nullptr) {
        return std::nullopt;
    }
    if (const PrinterData* value = find_data(*p, name)) {
        return *value;
    }
    host::set_last_error(host::kErrorFileNotFound);
    return std::nullopt;
}

bool set_printer_data(PrinterHandle handle, std::u16string_view name, const PrinterData& value) {
    LockedState state;
    const auto h = detail::find_handle(*state, handle);
    if (!h) {
        return false;
    }
    if (h->server) {
        return set_server_data(*state, name, value);
    }
    PrinterConfig* p = detail::find_printer(*state, h->printer);
    if (p == nullptr) {
        return false;
    }
    // Checked before anything is touched, so a refused value leaves both memory and file as they
    // were.
    if (!valid_data_name(name) || value.bytes.size() > kMaxDataValueBytes) {
        host::set_last_error(host::kErrorInvalidParameter);
        return false;
    }
    // The whole list is copied because the change may overwrite an entry or append one, and
    // putting the copy back undoes either.
    const auto previous = p->data;
    if (PrinterData* existing = find_data(*p, name)) {
        *existing = value;
    } else {
        p->data.emplace_back(std::u16string(name), value);
    }
    if (!detail::save_configuration(*state)) {
        p->data = previous;
        return false;
    }
    return true;
}

bool delete_printer_data(PrinterHandle handle, std::u16string_view name) {
    LockedState state;
    const auto h = detail::find_printer_handle(*state, handle);
    PrinterConfig* p = h ? detail::find_printer(*state, h->printer) : nullptr;
    if (p == nullptr) {
        return false;
    }
    const auto previous = p->data;
    const auto removed = std::erase_if(p->data, [&](const auto& entry) { return host::same_file_name(entry.first, name); });
    // Nothing matched, so the list is unchanged and the file need not be rewritten.
    if (removed == 0) {
        host::set_last_error(host::kErrorFileNotFound);
        return false;
    }
    if (!detail::save_configuration(*state)) {
        p->data = previous;
        return false;
    }
    return true;
}

// Must not lock the state: LockedState calls this while it already holds the mutex.
std::u16string printers_file() { return host::system_directory() + u"\\spool\\printers.ini"; }

// Locks the state itself, so neither this nor job_file_path may be called by a thread that already
// holds a LockedState.
std::u16string default_spool_directory() {
    LockedState state;
    return detail::spool_directory(*state);
}

// Job 7 in folder C:\S gives C:\S\00007.spl. Five digits is a minimum, so 123456 keeps all six;
// the longest id has ten digits and still fits the buffer.
std::u16string job_file_path(std::uint32_t job_id) {
    char name[24];
    std::snprintf(name, sizeof name, "\\%05u.spl", job_id);
    std::u16string path = default_spool_directory();
    for (const char* c = name; *c != '\0'; ++c) {
        path.push_back(static_cast<char16_t>(*c));
    }
    return path;
}

std::string configuration_error() {
    LockedState state;
    return state->config_error;
}

// Only marks the state stale. The next LockedState rebuilds it, dropping handles and queue but
// keeping the handle counter.
void reset_spooler() {
    LockedState state;
    state->loaded = false;
}

}  // namespace spooler

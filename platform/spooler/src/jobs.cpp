// Documents, job files, delivery and job control.
#include <algorithm>
#include <chrono>
#include <ctime>

#include <unistd.h>

#include "host/last_error.h"
#include "host/paths.h"
#include "identity.h"
#include "port_delivery.h"
#include "spooler/errors.h"
#include "spooler/spooler.h"
#include "spooler/test_hooks.h"
#include "shared_queue.h"
#include "state.h"

namespace fs = std::filesystem;

namespace spooler {

using detail::Handle;
using detail::Job;
using detail::LockedState;
using detail::State;

namespace {

// Guards only g_observer. It is separate from the state lock, so progress can be reported without
// holding up the queue.
std::mutex g_observer_mutex;
DeliveryObserver g_observer;

void notify_observer(std::uint32_t job_id, std::uint64_t bytes) {
    // The observer is copied under the mutex and called after it is released, so a callback may
    // itself call set_delivery_observer without deadlocking.
    DeliveryObserver observer;
    {
        std::lock_guard lock(g_observer_mutex);
        observer = g_observer;
    }
    if (observer) {
        observer(job_id, bytes);
    }
}

// Searches this process's queue only. The id must belong to the handle's own printer: an id queued
// for another printer counts as not found and sets the error.
std::shared_ptr<Job> find_job(State& state, const Handle& h, std::uint32_t job_id) {
    for (const auto& job : state.queue) {
        if (job->info.job_id == job_id && host::same_file_name(job->info.printer_name, h.printer)) {
            return job;
        }
    }
    host::set_last_error(host::kErrorInvalidParameter);
    return nullptr;
}

// Keeps the order of the shared queue, which describe and set_job rely on for positions.
std::vector<std::shared_ptr<Job>> printer_queue(const State& state, const Handle& h) {
    std::vector<std::shared_ptr<Job>> jobs;
    for (const auto& job : state.queue) {
        if (host::same_file_name(job->info.printer_name, h.printer)) {
            jobs.push_back(job);
        }
    }
    return jobs;
}

JobInfo describe(const State& state, const Handle& h, const std::shared_ptr<Job>& job) {
    JobInfo info = job->info;
    const auto jobs = printer_queue(state, h);
    // Positions count from 1 within the printer's own jobs: the third job is at index 2 and gets
    // position 3. The job must be in that queue, or the result would be one past the last
    // position.
    info.position = static_cast<std::uint32_t>(std::find(jobs.begin(), jobs.end(), job) - jobs.begin() + 1);
    return info;
}

// The next id whose job file is free, so a file left by an earlier run is never reused,
// and whose record this process could claim, so no other process has it.
std::uint32_t allocate_job_id(State& state, const fs::path& spool_dir, const fs::path& records) {
    for (int tries = 0; tries < 1'000'000; ++tries) {
        const std::uint32_t id = state.next_job_id;
        // The counter moves on even when the id turns out to be taken, and wraps from 0x7FFFFFFF
        // to 1, so it never steps to 0, which is this function's failure result.
        state.next_job_id = id >= 0x7FFFFFFF ? 1 : id + 1;
        const bool queued =
            std::any_of(state.queue.begin(), state.queue.end(), [&](const auto& j) { return j->info.job_id == id; });
        char name[24];
        // Must match the name start_doc_printer builds for the job file: id 42 gives "00042.spl",
        // while ids above 99999 simply get longer.
        std::snprintf(name, sizeof name, "%05u.spl", id);
        std::error_code ec;
        // The reservation comes last because it has an effect: an id that is queued or has a file
        // on disk must not leave a claimed record behind.
        if (!queued && !fs::exists(spool_dir / name, ec) && detail::reserve_job_record(records, id)) {
            return id;
        }
    }
    return 0;
}

// Drops a job its handle owns: the file closed and deleted, the job off the queue.
void discard_owned_job(Handle& h) {
    // Callers hold the handle's io lock but not the state lock, which is taken here once the
    // output has been released.
    detail::release_job_output(h);
    LockedState state;
    const auto job = h.job;
    // Cleared before cancel_job, so that call sees a job that no handle is writing any more.
    job->owned = false;
    detail::cancel_job(*state, job);
    h.job.reset();
}

// The handle's job, or null with the error set; a cancelled job is discarded on the way.
std::shared_ptr<Job> current_job(Handle& h) {
    if (!h.job) {
        host::set_last_error(kErrorSplNoStartDoc);
        return nullptr;
    }
    // The job's own flag is tested first; the state lock is taken only when cancel_requested
    // reports something. Callers must hold h.io, since the file and port are torn down here.
    bool cancelled = h.job->cancelled;
    if (!cancelled && detail::cancel_requested(*h.job)) {
        LockedState state;
        cancelled = detail::job_cancelled(*state, h.job);
    }
    if (cancelled) {
        if (h.file) {
            h.file.reset();
            std::error_code ec;
            fs::remove(h.job->file, ec);
        }
        detail::release_job_output(h);
        host::set_last_error(kErrorPrintCancelled);
        // h.job stays set although null is returned, so further calls keep failing with
        // kErrorPrintCancelled rather than kErrorSplNoStartDoc until end_doc_printer or
        // abort_printer lets go of the job.
        return nullptr;
    }
    return h.job;
}

// The shared pointer keeps the handle object alive after the state lock is dropped here. Callers
// then take h->io and only afterwards the state lock again; keep that order everywhere, or two
// threads can deadlock.
std::shared_ptr<Handle> lock_document_handle(PrinterHandle handle) {
    LockedState state;
    return detail::find_printer_handle(*state, handle);
}

// Lets the delivery code ask about and report on a job without knowing the queue. cancelled() and
// publish() take the state lock themselves, so delivery must run without it.
class JobDelivery final : public detail::DeliveryControl {
public:
    explicit JobDelivery(std::shared_ptr<Job> job) : job_(std::move(job)) {}
    bool cancelled() override {
        if (job_->cancelled) {
            return true;
        }
        if (!detail::cancel_requested(*job_)) {
            return false;
        }
        LockedState state;
        return detail::job_cancelled(*state, job_);
    }
    bool publish(const std::function<void()>& step) override {
        // The flag is checked and the step run under one hold of the state lock, so a cancellation
        // made under that lock falls either before the step, which is then skipped, or after it is
        // complete.
        LockedState state;
        if (job_->cancelled) {
            return false;
        }
        step();
        return true;
    }
    void progress(std::uint64_t bytes) override { notify_observer(job_->info.job_id, bytes); }

private:
    std::shared_ptr<Job> job_;
};

// Where a job goes: the document's output file, a file port or a configured device.
std::optional<detail::DeliveryTarget> delivery_target(State& state, const Job& job) {
    using Kind = detail::DeliveryTarget::Kind;
    const PrinterConfig* p = detail::find_printer(state, job.info.printer_name);
    if (p == nullptr) {
        return std::nullopt;
    }
    // An output file named for the document wins over the printer's port. start_doc_printer has
    // already refused output files that are not drive paths, so the port list below is searched
    // only for the printer's own port.
    const std::u16string& drive_path = job.output_file.empty() ? p->port : job.output_file;
    // The setting is in seconds: 45 becomes 45000 ms. A setting of 0 stays 0, which write_device
    // takes as no time limit.
    const std::chrono::milliseconds timeout = std::chrono::seconds(p->transmission_timeout);
    if (is_drive_path(drive_path)) {
        auto path = host::to_host_path(drive_path);
        if (!path) {
            return std::nullopt;
        }
        return detail::DeliveryTarget{Kind::File, *path, timeout};
    }
    for (const auto& port : state.config.ports) {
        if (host::same_file_name(port.name, p->port)) {
            return detail::DeliveryTarget{Kind::Device, port.device, timeout};
        }
    }
    host::set_last_error(host::kErrorInvalidParameter);  // "FILE:" without an output file
    return std::nullopt;
}

// Delivers a spooled job its caller owns, and settles it: a printed or cancelled job leaves
// the queue with its file; one that could not be delivered stays, with its file, marked as
// an error until it is deleted. 0 or the error code.
std::uint32_t deliver_and_settle(const std::shared_ptr<Job>& job) {
    std::optional<detail::DeliveryTarget> target;
    {
        // The state lock covers only the lookup and the status change. It is released before
        // deliver_job, whose control object takes it again and which may wait on a slow device.
        LockedState state;
        target = delivery_target(*state, *job);
        job->info.status = kJobStatusPrinting;
        detail::write_job_record(*job);
    }
    const std::uint32_t err = target ? [&] {
        JobDelivery control(job);
        return detail::deliver_job(job->file, *target, control);
    }() : host::last_error();

    LockedState state;
    job->owned = false;
    // A delivery that failed on a cancelled job is settled as a cancellation, whatever the error
    // was. One that succeeded counts as printed, even if a cancellation arrived too late to stop
    // it.
    if (err == 0 || job->cancelled) {
        std::erase(state->queue, job);
        detail::remove_job_record(*job);
        std::error_code ec;
        fs::remove(job->file, ec);
        if (err == 0) {
            job->info.pages_printed = job->info.total_pages;
            job->info.status = kJobStatusPrinted;
            return 0;
        }
        return kErrorPrintCancelled;
    }
    job->info.status = kJobStatusError;
    detail::write_job_record(*job);
    return err;
}

}  // namespace

// Takes one job at a time and looks through the queue afresh after each, because the state lock is
// free during delivery and the queue or the printer may change. Going offline again stops the loop
// before the next job.
void detail::deliver_held_jobs(const std::u16string& printer) {
    for (;;) {
        std::shared_ptr<Job> next;
        {
            LockedState state;
            const PrinterConfig* p = detail::find_printer(*state, printer);
            if (p == nullptr || (p->attributes & kAttributeWorkOffline) != 0) {
                return;
            }
            for (const auto& job : state->queue) {
                if (job->held && !job->owned && host::same_file_name(job->info.printer_name, printer)) {
                    next = job;
                    break;
                }
            }
            if (!next) {
                return;
            }
            // Clearing held before delivery is what ends the loop: a job that fails stays in the
            // queue, but is not picked again. Setting owned under the same lock keeps a second
            // caller from choosing it too.
            next->held = false;
            next->owned = true;
        }
        (void)deliver_and_settle(next);
    }
}

void set_delivery_observer(DeliveryObserver observer) {
    std::lock_guard lock(g_observer_mutex);
    g_observer = std::move(observer);
}

// Returns the new job's id, or 0 on failure. Everything that can fail comes before the job is
// queued, and the handle is changed only at the end, so a failed start leaves it ready for another
// try.
std::uint32_t start_doc_printer(PrinterHandle handle, const DocInfo& doc) {
    const auto h = lock_document_handle(handle);
    if (!h) {
        return 0;
    }
    std::lock_guard io(h->io);
    // One document at a time per handle: the previous one must be ended or aborted first, even if
    // it was cancelled.
    if (h->job) {
        host::set_last_error(kErrorInvalidPrinterState);
        return 0;
    }
    LockedState state;
    const PrinterConfig* p = detail::find_printer(*state, h->printer);
    if (p == nullptr) {
        return 0;
    }
    // Output paths are checked now, while the caller can still react, although a spooled job uses
    // them only at delivery.
    if (!doc.output_file.empty()) {
        if (!is_drive_path(doc.output_file)) {
            host::set_last_error(host::kErrorInvalidName);
            return 0;
        }
        if (!host::to_host_path(doc.output_file)) {
            return 0;
        }
    } else if (is_file_prompt_port(p->port)) {
        host::set_last_error(host::kErrorInvalidParameter);  // nowhere to print to
        return 0;
    }
    const auto spool_dir = host::to_host_path(detail::spool_directory(*state));
    if (!spool_dir) {
        return 0;
    }
    std::error_code ec;
    fs::create_directories(*spool_dir, ec);
    if (ec) {
        host::set_last_error(detail::error_from_errno(ec.value()));
        return 0;
    }
    const auto records = detail::queue_folder();
    if (!records) {
        host::set_last_error(host::kErrorAccessDenied);
        return 0;
    }
    const std::uint32_t id = allocate_job_id(*state, *spool_dir, *records);
    if (id == 0) {
        host::set_last_error(kErrorInvalidPrinterState);
        return 0;
    }
    auto job = std::make_shared<Job>();
    job->record_folder = *records;
    job->info.job_id = id;
    // Each return before keep is set drops the record that allocate_job_id reserved, so a failed
    // start does not block the id. Being declared after state, the guard is destroyed first and so
    // runs with the state still locked.
    struct ReservationGuard {
        Job& job;
        bool keep = false;
        ~ReservationGuard() {
            if (!keep) detail::remove_job_record(job);
        }
    } reservation{*job};
    job->output_file = doc.output_file;
    // Needed before delivery_target below, which looks the printer up by this name.
    job->info.printer_name = p->name;
    // A printer that prints directly (and is online) takes the bytes at its port as they
    // are written: no job file, and a port that cannot be opened fails the start.
    const bool direct = (p->attributes & kAttributeDirect) != 0 && (p->attributes & kAttributeWorkOffline) == 0;
    detail::UniqueFd file;
    detail::OpenPort port;
    if (direct) {
        const auto target = delivery_target(*state, *job);
        if (!target) {
            return 0;
        }
        if (const auto err = detail::open_port(*target, port)) {
            host::set_last_error(err);
            return 0;
        }
        // For a file port this is the temporary file that takes the bytes; for a device it is
        // empty, since nothing is kept on disk.
        job->file = port.temp;
    } else {
        char name[24];
        std::snprintf(name, sizeof name, "%05u.spl", id);
        job->file = *spool_dir / name;
        std::uint32_t error = 0;
        file = detail::create_job_file(job->file, error);
        if (!file) {
            host::set_last_error(error);
            return 0;
        }
    }
    JobInfo& info = job->info;
    info.job_id = id;
    info.printer_name = p->name;
    // A configured name is used as it stands; the host's name is the fallback and comes with its
    // leading backslashes.
    info.machine_name = state->config.machine_name.value_or(detail::host_machine_name());
    info.user_name = state->config.user_name.value_or(detail::host_user_name());
    info.document_name = doc.document_name;
    info.notify_name = info.user_name;
    info.datatype = doc.datatype.empty() ? p->datatype : doc.datatype;
    info.print_processor = p->print_processor;
    info.driver_name = p->driver;
    info.status = kJobStatusSpooling;
    info.submitted = detail::current_system_time();
    if (direct) {
        info.status = kJobStatusPrinting;
    }
    // From here the job is visible to the other queue calls. The state lock is held until the
    // handle has its job, file and port too, so none of them sees a half-made start.
    state->queue.push_back(job);
    detail::write_job_record(*job);
    job->record_written = std::chrono::steady_clock::now();
    reservation.keep = true;
    // h->job is changed under the state lock as well as h->io, because job_aborted reads it under
    // the state lock alone.
    h->job = job;
    h->file = std::move(file);
    h->direct = direct;
    h->port = std::move(port);
    return id;
}

bool start_page_printer(PrinterHandle handle) {
    const auto h = lock_document_handle(handle);
    if (!h) {
        return false;
    }
    std::lock_guard io(h->io);
    const auto job = current_job(*h);
    if (!job) {
        return false;
    }
    LockedState state;
    // Pages are counted as they start; once the job is delivered, this total is copied to
    // pages_printed.
    ++job->info.total_pages;
    detail::write_job_record(*job);
    return true;
}

// Counts nothing: it only reports whether the document is still open and not cancelled.
bool end_page_printer(PrinterHandle handle) {
    const auto h = lock_document_handle(handle);
    if (!h) {
        return false;
    }
    std::lock_guard io(h->io);
    return current_job(*h) != nullptr;
}

// Returns the full length or nothing, never a partial count. The handle's io lock is held during
// the write but the state lock is not, so a stalled device does not block calls that need only the
// state.
std::optional<std::size_t> write_printer(PrinterHandle handle, std::span<const std::uint8_t> bytes) {
    const auto h = lock_document_handle(handle);
    if (!h) {
        return std::nullopt;
    }
    std::lock_guard io(h->io);
    const auto job = current_job(*h);
    if (!job) {
        return std::nullopt;
    }
    // After one failed write, each later one is refused with the first error, so no bytes can
    // follow a gap.
    if (job->damaged) {
        host::set_last_error(job->failure != 0 ? job->failure : kErrorWriteFault);
        return std::nullopt;
    }
    JobDelivery control(job);
    const std::uint32_t err =
        h->direct ? detail::write_port(h->port, bytes, &control) : detail::write_all(h->file.get(), bytes);
    if (err != 0) {
        // Part of the bytes may be in the file: the job can never be delivered now.
        LockedState state;
        job->damaged = true;
        job->failure = err;
        job->info.status |= kJobStatusError;
        host::set_last_error(err);
        return std::nullopt;
    }
    std::uint64_t size = 0;
    {
        LockedState state;
        job->info.size += bytes.size();
        size = job->info.size;
        const auto now = std::chrono::steady_clock::now();
        // Limits record updates to about two a second. If the record was last written at 0 ms,
        // writes at 200 and 400 ms only change the size in memory, and one at 600 ms writes the
        // record again.
        if (now - job->record_written > std::chrono::milliseconds(500)) {
            detail::write_job_record(*job);
            job->record_written = now;
        }
    }
    // A direct job reports here, with the running total and not the length of this piece; a
    // spooled job reports while it is delivered.
    if (h->direct) {
        notify_observer(job->info.job_id, size);
    }
    return bytes.size();
}

// Ends the document in one of five ways: cancelled, damaged by an earlier write, finished at a
// direct port, held for an offline printer, or delivered now. In each of them the handle is left
// without a job.
bool end_doc_printer(PrinterHandle handle) {
    const auto h = lock_document_handle(handle);
    if (!h) {
        return false;
    }
    std::lock_guard io(h->io);
    const auto job = current_job(*h);
    if (!job) {
        // current_job returns null both without a document and after a cancellation; h->job tells
        // the two apart. The error is set again after the discard, so that nothing done there can
        // replace it.
        if (h->job) {  // cancelled: its file is gone, the handle lets go of it
            discard_owned_job(*h);
            host::set_last_error(kErrorPrintCancelled);
        }
        return false;
    }
    if (job->damaged) {
        const std::uint32_t failure = job->failure != 0 ? job->failure : kErrorWriteFault;
        discard_owned_job(*h);
        host::set_last_error(failure);
        return false;
    }
    if (h->direct) {
        std::uint32_t err = 0;
        {
            JobDelivery control(job);
            // The bytes are already at the port, so only closing the device or renaming the file
            // is left. Unlike a spooled job, a direct one leaves the queue even on failure, as
            // there is no job file to keep.
            err = detail::finish_port(h->port, control);
            h->direct = false;
        }
        LockedState state;
        job->owned = false;
        std::erase(state->queue, job);
        detail::remove_job_record(*job);
        h->job.reset();
        if (err == 0) {
            job->info.pages_printed = job->info.total_pages;
            job->info.status = kJobStatusPrinted;
            return true;
        }
        host::set_last_error(job->cancelled ? kErrorPrintCancelled : err);
        return false;
    }
    // Closed by hand because close can be the first call to report a failed write. The descriptor
    // is released first, so the handle cannot close it a second time.
    if (::close(h->file.release()) != 0) {
        discard_owned_job(*h);
        host::set_last_error(kErrorWriteFault);
        return false;
    }

    {
        LockedState state;
        const PrinterConfig* p = detail::find_printer(*state, job->info.printer_name);
        if (p != nullptr && (p->attributes & kAttributeWorkOffline) != 0) {
            // Spooled completely; it waits for the printer to come back online.
            job->info.status = 0;
            detail::write_job_record(*job);
            // held set and owned cleared are the two marks deliver_held_jobs looks for, and both
            // are set under one lock.
            job->held = true;
            job->owned = false;
            h->job.reset();
            return true;
        }
    }
    const std::uint32_t err = deliver_and_settle(job);
    {
        LockedState state;
        // The handle lets go of the job even if delivery failed; such a job remains in the queue
        // under its id, marked as an error.
        h->job.reset();
    }
    if (err != 0) {
        host::set_last_error(err);
        return false;
    }
    return true;
}

bool abort_printer(PrinterHandle handle) {
    const auto h = lock_document_handle(handle);
    if (!h) {
        return false;
    }
    std::lock_guard io(h->io);
    if (!h->job) {
        host::set_last_error(kErrorSplNoStartDoc);
        return false;
    }
    discard_owned_job(*h);
    return true;
}

// Takes only the state lock, not h->io, so it can answer while another thread is inside a long
// write_printer. An unknown handle counts as aborted; a handle without a document does not.
bool job_aborted(PrinterHandle handle) {
    LockedState state;
    const auto h = detail::find_printer_handle(*state, handle);
    if (!h) {
        return true;
    }
    return h->job && detail::job_cancelled(*state, h->job);
}

// The whole queue of the handle's printer: this process's jobs, then other processes'.
std::vector<JobInfo> whole_queue(State& state, const Handle& h) {
    std::vector<JobInfo> all;
    for (const auto& job : printer_queue(state, h)) {
        all.push_back(describe(state, h, job));
    }
    for (auto& other : detail::other_processes_jobs(state, h.printer)) {
        all.push_back(std::move(other.info));
        // Jobs of other processes are numbered after the local ones: with two local jobs, the
        // first foreign one becomes position 3.
        all.back().position = static_cast<std::uint32_t>(all.size());
    }
    return all;
}

std::u16string current_user_name() {
    LockedState state;
    return state->config.user_name.value_or(detail::host_user_name());
}

// Finds jobs of other processes too, since it searches the whole queue. Local jobs come first and
// would win if an id appeared twice.
std::optional<JobInfo> get_job(PrinterHandle handle, std::uint32_t job_id) {
    LockedState state;
    const auto h = detail::find_printer_handle(*state, handle);
    if (!h) {
        return std::nullopt;
    }
    for (auto& info : whole_queue(*state, *h)) {
        if (info.job_id == job_id) {
            return std::move(info);
        }
    }
    host::set_last_error(host::kErrorInvalidParameter);
    return std::nullopt;
}

std::optional<std::vector<JobInfo>> enum_jobs(PrinterHandle handle, std::uint32_t first, std::uint32_t count) {
    LockedState state;
    const auto h = detail::find_printer_handle(*state, handle);
    if (!h) {
        return std::nullopt;
    }
    auto jobs = whole_queue(*state, *h);
    std::vector<JobInfo> out;
    // first counts from 0, while positions count from 1: with five jobs, first 3 and count 10 give
    // positions 4 and 5. A start past the end gives an empty list, not a failure.
    for (std::size_t i = first; i < jobs.size() && out.size() < count; ++i) {
        out.push_back(std::move(jobs[i]));
    }
    return out;
}

// Changes only jobs of this process. Fields left unset in the update keep their values.
bool set_job(PrinterHandle handle, std::uint32_t job_id, const JobUpdate& update) {
    LockedState state;
    const auto h = detail::find_printer_handle(*state, handle);
    const auto job = h ? find_job(*state, *h, job_id) : nullptr;
    if (!job) {
        return false;
    }
    const auto jobs = printer_queue(*state, *h);
    // Both ranges are checked before anything is changed, so a refused update leaves the job as it
    // was. Positions run from 1 to the number of this printer's local jobs.
    if ((update.priority && (*update.priority < kMinJobPriority || *update.priority > kMaxJobPriority)) ||
        (update.position && (*update.position < 1 || *update.position > jobs.size()))) {
        host::set_last_error(host::kErrorInvalidParameter);
        return false;
    }
    if (update.document_name) job->info.document_name = *update.document_name;
    if (update.status_text) job->info.status_text = *update.status_text;
    if (update.priority) job->info.priority = *update.priority;
    if (update.position) {
        // The printer's jobs take the same places in the shared queue, in the new order.
        auto order = jobs;
        // Moving C to position 1 in A, B, C leaves A, B and then gives C, A, B. With another
        // printer's X in the shared queue, A, X, B, C becomes C, X, A, B.
        std::erase(order, job);
        order.insert(order.begin() + (*update.position - 1), job);
        std::size_t next = 0;
        // order has exactly one entry per matching slot, because both come from the same name test
        // under the same lock, so next cannot run past its end.
        for (auto& slot : state->queue) {
            if (host::same_file_name(slot->info.printer_name, h->printer)) {
                slot = order[next++];
            }
        }
    }
    detail::write_job_record(*job);
    return true;
}

bool set_job(PrinterHandle handle, std::uint32_t job_id, JobCommand command) {
    LockedState state;
    const auto h = detail::find_printer_handle(*state, handle);
    const auto job = h ? find_job(*state, *h, job_id) : nullptr;
    if (!job) {
        if (!h) {
            return false;
        }
        // The id is not in the local queue, so it may belong to another process, whose job can
        // only be asked to cancel. Either command leads to that.
        for (const auto& other : detail::other_processes_jobs(*state, h->printer)) {
            if (other.info.job_id == job_id) {
                return detail::cancel_foreign_job(other);
            }
        }
        return false;
    }
    switch (command) {
        case JobCommand::Cancel:
        case JobCommand::Delete:
            detail::cancel_job(*state, job);
            return true;
    }
    return false;
}

}  // namespace spooler

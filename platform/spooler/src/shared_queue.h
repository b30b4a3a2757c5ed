#pragma once
// The queue as other processes see it. The spool folder's "queue" folder holds a record
// of each job, "%05u.job": who prints it (the process id) and its description, rewritten
// by that process as the job moves on. Any process lists the records of the jobs it does
// not own itself; a cancel from another process is a marker file, "%05u.cancel", which the
// owner notices at its next write, piece of delivery or abort check. A job whose owner
// ended without settling it shows as failed and is never delivered.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "spooler/spooler.h"

namespace spooler::detail {

struct Job;

struct ForeignJob {
    JobInfo info;
    int owner = 0;                        // process id
    std::filesystem::path record_folder;
    std::filesystem::path file;           // its job file, if spooled
};

// "spool\queue" under the system directory, as a host path (created).
std::optional<std::filesystem::path> queue_folder();

// Claims the id for a new job by creating its record exclusively; false when another
// process (or an earlier run) holds it.
bool reserve_job_record(const std::filesystem::path& record_folder, std::uint32_t job_id);
// Rewrites the record from the job's description (whole, through a temporary).
void write_job_record(const Job& job);
// Removes the record and any cancel marker.
void remove_job_record(const Job& job);
// A cancel marker of another process is waiting for this job.
bool cancel_requested(const Job& job);

// The printer's jobs owned by other processes (or by none left), by id.
std::vector<ForeignJob> foreign_jobs(const std::filesystem::path& record_folder, std::u16string_view printer,
                                     const std::set<std::uint32_t>& own_ids);
// Asks the owner to cancel; a job without a living owner is removed with its files.
bool cancel_foreign_job(const ForeignJob& job);

}  // namespace spooler::detail

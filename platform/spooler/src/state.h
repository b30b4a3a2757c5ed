#pragma once
// The spooler's process-wide state: the configuration, the open handles and the queue.
//
// Locking: one state mutex guards everything here except what a Handle's `io` mutex
// guards (its open job file). Document calls take the handle's `io` first and the state
// mutex briefly inside it, never the other way round, so a long write or delivery on one
// handle never blocks a status monitor's queries, and a cancel never waits for a write.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "file_io.h"
#include "port_delivery.h"
#include "spooler/configuration.h"
#include "spooler/spooler.h"

namespace spooler::detail {

struct Job {
    JobInfo info;                    // state mutex; position is computed when read
    std::u16string output_file;      // the document's own destination, if any
    std::filesystem::path file;      // host path of the job file (of the port's temporary
                                     // when printing directly)
    std::atomic<bool> cancelled{false};
    bool damaged = false;            // a write failed: the job must never be delivered
    std::uint32_t failure = 0;       // the error of that write
    bool owned = true;               // a handle still spools or delivers it (state mutex)
    bool held = false;               // spooled for an offline printer, not yet delivered
    std::filesystem::path record_folder;  // where its record for other processes lives
    std::chrono::steady_clock::time_point record_written{};
};

struct Handle {
    bool server = false;
    std::u16string printer;          // configured name; empty for the print server
    std::mutex io;                   // serialises this handle's document calls
    std::shared_ptr<Job> job;        // changed with both mutexes held; read under either
    UniqueFd file;                   // io
    bool direct = false;             // io: the job goes straight to `port`, not to `file`
    OpenPort port;                   // io
};

// Lets go of a handle's open job file or port (a port's temporary file is removed).
void release_job_output(Handle& h);

struct State {
    std::filesystem::path root;
    std::u16string printers_file;
    bool loaded = false;
    std::string config_signature;  // of printers.ini when it was read or written
    Configuration config;
    std::string config_error;
    std::map<std::uintptr_t, std::shared_ptr<Handle>> handles;
    std::uintptr_t next_handle = 1;
    std::vector<std::shared_ptr<Job>> queue;  // every printer's jobs, in submission order
    std::uint32_t next_job_id = 1;
};

// The state, locked, and belonging to the current host root and system directory (read
// again when either changed).
class LockedState {
public:
    LockedState();
    State* operator->() { return &state_; }
    State& operator*() { return state_; }
    void unlock() { lock_.unlock(); }

private:
    std::unique_lock<std::mutex> lock_;
    State& state_;
};

// Lookups on a locked state; each sets the last error when it finds nothing.
std::shared_ptr<Handle> find_handle(State& state, PrinterHandle handle);
std::shared_ptr<Handle> find_printer_handle(State& state, PrinterHandle handle);  // not the server
PrinterConfig* find_printer(State& state, std::u16string_view name);

// Writes the configuration back to printers.ini; false (last error set) when it failed.
bool save_configuration(State& state);

std::u16string spool_directory(const State& state);

struct ForeignJob;
// The printer's jobs that other processes own, by id (see shared_queue.h).
std::vector<ForeignJob> other_processes_jobs(const State& state, std::u16string_view printer);

// Removes a job from the queue and marks it cancelled; deletes its file unless a handle
// still owns it (the owner deletes it when it next looks).
void cancel_job(State& state, const std::shared_ptr<Job>& job);
// Whether the job was cancelled, here or by another process (which cancels it here now).
bool job_cancelled(State& state, const std::shared_ptr<Job>& job);

// Delivers, in queue order, the jobs held while the printer worked offline, unless it is
// offline again. Runs on the caller's thread; call it with no lock held.
void deliver_held_jobs(const std::u16string& printer);

}  // namespace spooler::detail

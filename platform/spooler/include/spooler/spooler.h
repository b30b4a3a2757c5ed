#pragma once
// The host print spooler: printers, their printer data, jobs and delivery to ports.
//
// Contract of every function below:
// - Failure is a value (PrinterHandle::None, 0, false, nullopt) and sets the host's
//   per-thread last error (host::last_error(); spooler/errors.h adds the print codes).
//   Nothing throws.
// - Thread-safe: a status monitor thread and the printing thread may use the spooler at
//   once, also on the same printer. Document calls on one handle are serialised.
// - Everything lives in the host root: the configuration file printers_file() and the job
//   files in the spool directory. A port is a drive path (a file inside the root), "FILE:"
//   (the document's output file), or a port named in the configuration's [Ports] section,
//   which maps it to a host device node; nothing outside the root is reached otherwise.
// - The spooler's state belongs to one host root: when host::root_directory() (or the
//   system directory) changes, the next call drops every handle and job and reads the new
//   root's configuration.
//
// The configuration format is described in spooler/configuration.h.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spooler/api.h"
#include "spooler/printer_data.h"

namespace spooler {

// An open printer (or print server). Opaque; never dereferenced; 0 is no handle.
enum class PrinterHandle : std::uintptr_t { None = 0 };

// The handle as the pointer-sized value a driver receives through the engine, and back.
inline void* to_handle_value(PrinterHandle handle) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle));
}
inline PrinterHandle from_handle_value(const void* value) {
    return static_cast<PrinterHandle>(reinterpret_cast<std::uintptr_t>(value));
}

// Printer attribute bits of the level-2 description.
enum : std::uint32_t {
    kAttributeQueued = 0x1,
    kAttributeDirect = 0x2,
    kAttributeDefault = 0x4,
    kAttributeShared = 0x8,
    kAttributeLocal = 0x40,
    kAttributeKeepPrintedJobs = 0x100,
    kAttributeWorkOffline = 0x400,
};

// Job status bits.
enum : std::uint32_t {
    kJobStatusError = 0x2,
    kJobStatusDeleting = 0x4,
    kJobStatusSpooling = 0x8,
    kJobStatusPrinting = 0x10,
    kJobStatusPrinted = 0x80,
};

inline constexpr std::uint32_t kMinJobPriority = 1;
inline constexpr std::uint32_t kMaxJobPriority = 99;
inline constexpr std::uint32_t kDefaultJobPriority = 1;

// The level-2 printer description.
struct PrinterInfo {
    std::u16string server_name{};  // empty: the local machine
    std::u16string printer_name{};
    std::u16string port_name{};
    std::u16string driver_name{};
    std::u16string comment{};
    std::u16string location{};
    std::u16string print_processor{};
    std::u16string datatype{};  // default datatype of the printer's jobs
    std::uint32_t attributes = 0;
    std::uint32_t priority = 0;
    std::uint32_t status = 0;
    std::uint32_t job_count = 0;
};

// The platform's 16-byte system time, UTC.
struct SystemTime {
    std::uint16_t year = 0, month = 0, day_of_week = 0, day = 0;
    std::uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// A job's description; the level-1 description is the part without notify name, print
// processor, driver name and size.
struct JobInfo {
    std::uint32_t job_id = 0;
    std::u16string printer_name{};
    std::u16string machine_name{};
    std::u16string user_name{};
    std::u16string document_name{};
    std::u16string notify_name{};
    std::u16string datatype{};
    std::u16string print_processor{};
    std::u16string driver_name{};
    std::u16string status_text{};
    std::uint32_t status = 0;
    std::uint32_t priority = kDefaultJobPriority;
    std::uint32_t position = 0;  // 1-based place in the printer's queue
    std::uint32_t total_pages = 0;
    std::uint32_t pages_printed = 0;
    std::uint64_t size = 0;  // bytes spooled so far
    SystemTime submitted;
};

// What a document start says about the job.
struct DocInfo {
    std::u16string document_name{};
    std::u16string output_file{};  // drive path: deliver here instead of the port
    std::u16string datatype{};     // empty: the printer's default datatype
};

// The job fields a caller may change; absent members stay as they are.
struct JobUpdate {
    std::optional<std::u16string> document_name{};
    std::optional<std::u16string> status_text{};
    std::optional<std::uint32_t> priority{};
    std::optional<std::uint32_t> position{};
};

// Job control commands. Both remove the job at once: a job being spooled stops at its next
// write, one being delivered at its next piece. A file port then keeps what it held before
// (the job's file is published only when complete); a device has received what was sent.
enum class JobCommand { Cancel, Delete };

// --- Printers ---
// Opens a printer by name (ASCII case ignored). Unknown or empty name:
// kErrorInvalidPrinterName.
SPOOL_API PrinterHandle open_printer(std::u16string_view printer_name);
// Opens the print server; only printer data calls accept its handle.
SPOOL_API PrinterHandle open_print_server();
// Closes the handle; a document still open on it is abandoned as if cancelled.
SPOOL_API bool close_printer(PrinterHandle handle);
SPOOL_API std::optional<PrinterInfo> get_printer(PrinterHandle handle);
SPOOL_API std::vector<PrinterInfo> enum_printers();
// The port names a printer may use: the configured ports, "FILE:" and every printer's own.
SPOOL_API std::vector<std::u16string> enum_ports();
// Replaces the printer's attribute bits and saves them. While kAttributeWorkOffline is set,
// ended documents wait in the queue; clearing it delivers them, on the caller's thread,
// before this returns (true once the attributes are saved, whatever the deliveries did).
SPOOL_API bool set_printer_attributes(PrinterHandle handle, std::uint32_t attributes);

// --- Printer data ---
// A printer's named values; on the print server handle, "DefaultSpoolDirectory".
// Missing value: nullopt with kErrorFileNotFound. Values are saved in the configuration.
SPOOL_API std::optional<PrinterData> get_printer_data(PrinterHandle handle, std::u16string_view name);
SPOOL_API bool set_printer_data(PrinterHandle handle, std::u16string_view name, const PrinterData& value);
SPOOL_API bool delete_printer_data(PrinterHandle handle, std::u16string_view name);

// --- Jobs on the handle's printer ---
// Starts a job; returns its id (never 0), or 0 on failure. One document per handle.
SPOOL_API std::uint32_t start_doc_printer(PrinterHandle handle, const DocInfo& doc);
SPOOL_API bool start_page_printer(PrinterHandle handle);
SPOOL_API bool end_page_printer(PrinterHandle handle);
// Appends the bytes to the job file; returns the count written (all of them), or nullopt:
// no document (kErrorSplNoStartDoc), job cancelled (kErrorPrintCancelled), disk full
// (kErrorDiskFull) or another file error.
SPOOL_API std::optional<std::size_t> write_printer(PrinterHandle handle, std::span<const std::uint8_t> bytes);
// Ends the document and delivers the job to the port, completely or not at all. On a
// delivery failure the job stays queued with kJobStatusError and its job file. A printer
// set to work offline keeps the job queued (status 0) until it is back online.
SPOOL_API bool end_doc_printer(PrinterHandle handle);
// Abandons the handle's document: the job and its file are removed.
SPOOL_API bool abort_printer(PrinterHandle handle);
// The engine's abort query: true when the handle's job was cancelled from outside (or the
// handle no longer exists), so the print should stop.
SPOOL_API bool job_aborted(PrinterHandle handle);

SPOOL_API std::optional<JobInfo> get_job(PrinterHandle handle, std::uint32_t job_id);
// Up to `count` jobs of the printer's queue in order, from the `first` (0-based).
SPOOL_API std::optional<std::vector<JobInfo>> enum_jobs(PrinterHandle handle, std::uint32_t first,
                                                        std::uint32_t count);
SPOOL_API bool set_job(PrinterHandle handle, std::uint32_t job_id, const JobUpdate& update);
SPOOL_API bool set_job(PrinterHandle handle, std::uint32_t job_id, JobCommand command);

// The user that jobs started now belong to (the configured one, else the host's).
SPOOL_API std::u16string current_user_name();

// --- Where things are ---
// "C:\WINDOWS\system32\spool\printers.ini" under the current system directory.
SPOOL_API std::u16string printers_file();
// The spool directory ("DefaultSpoolDirectory"): configured, else the system directory
// followed by "\spool\PRINTERS".
SPOOL_API std::u16string default_spool_directory();
// The job file of a job: the spool directory, "\" and the id as "%05d" with ".spl".
SPOOL_API std::u16string job_file_path(std::uint32_t job_id);
// Why the configuration was refused ("printers.ini line 4: ..."), or empty when it loaded.
SPOOL_API std::string configuration_error();

// Drops every handle and job and reads the configuration again at the next call.
SPOOL_API void reset_spooler();

}  // namespace spooler

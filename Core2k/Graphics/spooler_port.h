#pragma once
// The spooler services the driver uses, behind one small interface so that tests can
// stand in for the spooler (capture bytes, fail a write, report a cancelled job).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace m3::gdrv {

class SpoolerPort {
public:
    struct JobDescription {
        std::optional<std::u16string> user_name;  // nullopt: the job names no user
        std::u16string datatype;
    };

    // The level-2 job description's texts the metafile modes record; an empty text is
    // absent.
    struct JobDetails {
        std::optional<std::u16string> notify_name, user_name, document_name, printer_name, driver_name,
            print_processor, datatype, machine_name;
    };
    // The level-2 printer description's texts; an empty text is absent.
    struct PrinterDetails {
        std::optional<std::u16string> printer_name, port_name, driver_name, print_processor, datatype;
    };

    virtual ~SpoolerPort() = default;
    // The printer's name from its level-2 description.
    virtual std::optional<std::u16string> printer_name(std::uintptr_t printer) = 0;
    // A printer data value's bytes; nullopt when it is absent or cannot be read.
    virtual std::optional<std::vector<std::uint8_t>> printer_data(std::uintptr_t printer,
                                                                  std::u16string_view name) = 0;
    // The job's level-2 description; nullopt when the spooler describes no such job.
    virtual std::optional<JobDescription> job(std::uintptr_t printer, std::uint32_t job_id) = 0;
    // The user the process runs for; nullopt when it cannot be told.
    virtual std::optional<std::u16string> current_user() = 0;
    // The fuller descriptions of the metafile modes; nullopt when they cannot be fetched.
    virtual std::optional<JobDetails> job_details(std::uintptr_t /*printer*/, std::uint32_t /*job_id*/) {
        return std::nullopt;
    }
    virtual std::optional<PrinterDetails> printer_details(std::uintptr_t /*printer*/) { return std::nullopt; }
    // The print server's "DefaultSpoolDirectory" printer data; nullopt when absent.
    virtual std::optional<std::u16string> default_spool_directory() { return std::nullopt; }
    // Appends the bytes to the printer's job; returns how many were written (0 on failure).
    virtual std::size_t write(std::uintptr_t printer, std::span<const std::uint8_t> bytes) = 0;
};

// The port in use: the host spooler unless a test installed another one.
SpoolerPort& spooler_port();
// Installs a stand-in (not owned); nullptr restores the host spooler.
void set_spooler_port(SpoolerPort* port);

}  // namespace m3::gdrv

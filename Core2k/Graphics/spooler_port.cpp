/*
 * Adapts the spooler library to the SpoolerPort interface and holds the process-wide choice of
 * port. Callers pass a printer as an integer, which is cast back to a spooler handle, and queries
 * go to the spooler anew because nothing is cached. A failed lookup becomes nullopt, while a
 * failed write becomes a count of 0.
 */
#include "spooler_port.h"

#include <cstdlib>

#include "host/codepage.h"
#include "spooler/printer_data.h"
#include "spooler/spooler.h"

namespace m3::gdrv {
namespace {

spooler::PrinterHandle handle_of(std::uintptr_t printer) { return static_cast<spooler::PrinterHandle>(printer); }

// Used for the detail records, so they never hold an empty string. The job method treats an empty
// user name the same way but passes the datatype through even when it is empty.
std::optional<std::u16string> present(const std::u16string& text) {
    return text.empty() ? std::nullopt : std::optional<std::u16string>(text);
}

class HostSpooler final : public SpoolerPort {
public:
    std::optional<std::u16string> printer_name(std::uintptr_t printer) override {
        auto info = spooler::get_printer(handle_of(printer));
        if (!info) {
            return std::nullopt;
        }
        return info->printer_name;
    }

    std::optional<std::vector<std::uint8_t>> printer_data(std::uintptr_t printer,
                                                          std::u16string_view name) override {
        auto value = spooler::get_printer_data(handle_of(printer), name);
        if (!value) {
            return std::nullopt;
        }
        return std::move(value->bytes);
    }

    std::optional<JobDescription> job(std::uintptr_t printer, std::uint32_t job_id) override {
        auto info = spooler::get_job(handle_of(printer), job_id);
        if (!info) {
            return std::nullopt;
        }
        std::optional<std::u16string> user;
        if (!info->user_name.empty()) {
            user.emplace(info->user_name);
        }
        return JobDescription{std::move(user), info->datatype};
    }

    std::optional<JobDetails> job_details(std::uintptr_t printer, std::uint32_t job_id) override {
        auto info = spooler::get_job(handle_of(printer), job_id);
        if (!info) {
            return std::nullopt;
        }
        return JobDetails{present(info->notify_name),     present(info->user_name),
                          present(info->document_name),   present(info->printer_name),
                          present(info->driver_name),     present(info->print_processor),
                          present(info->datatype),        present(info->machine_name)};
    }

    std::optional<PrinterDetails> printer_details(std::uintptr_t printer) override {
        auto info = spooler::get_printer(handle_of(printer));
        if (!info) {
            return std::nullopt;
        }
        return PrinterDetails{present(info->printer_name), present(info->port_name), present(info->driver_name),
                              present(info->print_processor), present(info->datatype)};
    }

    std::optional<std::u16string> default_spool_directory() override {
        const spooler::PrinterHandle server = spooler::open_print_server();
        if (server == spooler::PrinterHandle{}) {
            return std::nullopt;
        }
        auto value = spooler::get_printer_data(server, u"DefaultSpoolDirectory");
        // The handle is closed before the result is tested, so it is released whether or not the
        // value was found.
        spooler::close_printer(server);
        if (!value) {
            return std::nullopt;
        }
        return spooler::data_as_string(*value);
    }

    std::optional<std::u16string> current_user() override {
        // The name comes from the process environment, not from the spooler or a job, and is
        // converted from UTF-8.
        const char* user = std::getenv("USER");
        if (user == nullptr) {
            return std::nullopt;
        }
        return host::utf8_to_utf16(user);
    }

    std::size_t write(std::uintptr_t printer, std::span<const std::uint8_t> bytes) override {
        auto written = spooler::write_printer(handle_of(printer), bytes);
        // SpoolerOutput::write_through compares this count with the size it asked for, so a 0 for
        // a non-empty span reads as a short write and aborts the job.
        return written ? *written : 0;
    }
};

HostSpooler g_host_spooler;
// A plain pointer with no lock: an installed port has to outlive its use, and a switch has to
// happen while no other thread is printing.
SpoolerPort* g_port = nullptr;

}  // namespace

SpoolerPort& spooler_port() { return g_port != nullptr ? *g_port : g_host_spooler; }

void set_spooler_port(SpoolerPort* port) { g_port = port; }

}  // namespace m3::gdrv

#pragma once
// The bytes of the metafile modes' job files: the spool file's header and page
// records, and the shadow file with its header of item offsets. Pure functions; the
// files themselves are written by job_files.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/driver_devmode.h"

namespace m3::gdrv {

using Bytes = std::vector<std::uint8_t>;
using Text = std::optional<std::u16string>;

// The spool file's header with the document name and, when there is one, the port name.
Bytes spool_file_header(std::u16string_view document_name, const Text& port_name);

// One page: the metafile record, the device-mode record when `changed_devmode` is
// given, and the end-of-page record.
Bytes page_records(std::span<const std::uint8_t> metafile, const DriverDevmode* changed_devmode);

// Where each shadow item comes from, first present source already chosen.
struct ShadowItems {
    Text document_name, user_name, notify_name, machine_name, printer_name, driver_name, print_processor,
        datatype, port_name;
    DriverDevmode devmode;
};
Bytes shadow_file(const ShadowItems& items);

// The 16-byte system time (UTC) of now.
std::array<std::uint8_t, 16> system_time_now();

// Puts the submission time and the spool file's size into a shadow header.
void complete_shadow_header(std::span<std::uint8_t> header, std::span<const std::uint8_t, 16> submitted,
                            std::uint32_t spool_size);

}  // namespace m3::gdrv

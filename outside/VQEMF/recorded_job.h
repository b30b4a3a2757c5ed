#pragma once
// A metafile-mode job as the graphics driver left it: the spool file "VQE%05d.SPL" with
// one enhanced metafile per page (and the device mode of a page where it changed), and
// the shadow file "VQE%05d.SHD" naming the printer, the document and the job's device
// mode. Both files are input from disk: every offset and size in them is checked
// before it is used, and a file that does not hold together is refused with an error
// that says where.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/driver_devmode.h"
#include "host/result.h"

namespace vqemf {

struct RecordedPage {
    std::vector<std::uint8_t> metafile;
    std::optional<m3::DriverDevmode> devmode;  // the page's own, where it changed
};

struct RecordedJob {
    std::u16string document_name;
    std::u16string printer_name;
    std::optional<m3::DriverDevmode> devmode;  // the job's, from the shadow file
    std::vector<RecordedPage> pages;
};

// Limits that keep a damaged file from asking for absurd work.
inline constexpr std::size_t kMaxPages = 10000;
inline constexpr std::size_t kMaxTextUnits = 32768;

// The spool file alone, with where each record lies (for listings).
struct SpoolEntry {
    std::size_t offset;
    std::uint32_t type;
    std::uint32_t size;
};
struct SpoolContents {
    std::u16string document_name;
    std::u16string port_name;
    std::vector<SpoolEntry> entries;
    std::vector<RecordedPage> pages;
};
host::Result<SpoolContents> read_spool_file(std::span<const std::uint8_t> spool_file);

host::Result<RecordedJob> read_recorded_job(std::span<const std::uint8_t> spool_file,
                                            std::span<const std::uint8_t> shadow_file);

}  // namespace vqemf

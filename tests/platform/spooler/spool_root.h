#pragma once
// A temporary host root with a spooler configuration in it, and helpers to look at what
// the spooler wrote there.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_root.h"

namespace m3test {

class SpoolRoot : public TempRoot {
public:
    // With the fixture printers.ini of tests/platform/spooler/fixtures.
    SpoolRoot();
    // With the given configuration text instead.
    explicit SpoolRoot(std::string_view printers_ini);

    void write_configuration(std::string_view printers_ini) const;
    std::string read(const std::filesystem::path& host_path) const;
    // Every file name in a drive directory (empty when it does not exist).
    std::vector<std::string> files_in(std::u16string_view drive_directory) const;
};

std::vector<std::uint8_t> pattern_bytes(std::size_t size, unsigned seed = 1);

}  // namespace m3test

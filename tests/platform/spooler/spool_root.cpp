/*
 * Prepares a temporary root for the spooler tests and reads back what the spooler left there. Both
 * constructors end up in write_configuration, which stores printers.ini and then resets the
 * spooler, so that the next call loads the new text. A reset ends open handles, so tests open
 * printers after it.
 */
#include "spool_root.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "spooler/spooler.h"

namespace fs = std::filesystem;

namespace m3test {
namespace {

std::string fixture_text() {
    std::ifstream in(source_dir() / "tests/platform/spooler/fixtures/printers.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

SpoolRoot::SpoolRoot() : SpoolRoot(fixture_text()) {}

SpoolRoot::SpoolRoot(std::string_view printers_ini) {
    write_configuration(printers_ini);
    // The fixture's photo port points into this directory.
    fs::create_directories(path() / "C/output");
}

void SpoolRoot::write_configuration(std::string_view printers_ini) const {
    write_file("C/WINDOWS/system32/spool", "printers.ini", printers_ini);
    spooler::reset_spooler();
}

std::string SpoolRoot::read(const fs::path& host_path) const {
    std::ifstream in(host_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SpoolRoot::files_in(std::u16string_view drive_directory) const {
    std::vector<std::string> names;
    // With an error code, a directory that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(host_path(drive_directory), ec)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::vector<std::uint8_t> pattern_bytes(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        // Taken from the middle of the word, because the low bits of such a generator repeat after
        // short periods.
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

}  // namespace m3test

/*
 * Builds a temporary host root and opens settings sheets inside it. The constructor installs the
 * modules, then writes the model file, the help file and the printer list, all of which must be in
 * place before open() runs. Key replacements therefore take effect only through the constructor.
 * same_record() stands apart from this and compares two records that the tests already hold.
 */
#include "sheet_fixture.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace m3test {

std::string model_file_with(const ModelOverrides& overrides) {
    std::ifstream in(source_dir() / "modelspec" / "M3KVSPEC.ini", std::ios::binary);
    std::stringstream out;
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        // Comment lines are skipped. Sections are not looked at, so a key is replaced wherever it
        // occurs, and a key the file lacks is not added.
        if (eq != std::string::npos && line[0] != ';') {
            if (auto found = overrides.find(line.substr(0, eq)); found != overrides.end()) {
                // The right side is built from the old line before the assignment, so a carriage
                // return survives: "ShowPropertySetup=1\r" becomes "ShowPropertySetup=0\r".
                line = found->first + "=" + found->second + (line.back() == '\r' ? "\r" : "");
            }
        }
        out << line << '\n';
    }
    return out.str();
}

SheetRoot::SheetRoot(const ModelOverrides& overrides) {
    for (const char* name : {"M3KVSPEC.DLL", "M3KVCA.DLL", "M3KVUI2K.DLL", "M3KVUC2K.DLL", "M3KVCMD.dll", "M3KVRC32.DLL"}) {
        root_.install_module(name);
    }
    root_.write_file(TempRoot::kDriverFolder, "M3KVSPEC.ini", model_file_with(overrides));
    std::ifstream help(source_dir() / "outside" / "help" / "M3KV.HLP", std::ios::binary);
    root_.write_file(TempRoot::kDriverFolder, "M3KV.HLP",
                     std::string((std::istreambuf_iterator<char>(help)), std::istreambuf_iterator<char>()));
    // No PrinterData section is written, so the printer has no saved settings until a test applies
    // some.
    root_.write_file("C/WINDOWS/system32/spool", "printers.ini",
                     "[Printer M3 Photo]\nPort = FILE:\nDriver = M3 Photo Driver\n");
}

std::unique_ptr<uc2k::SettingsSheet> SheetRoot::open(std::int16_t mode) {
    auto sheet = uc2k::SettingsSheet::open(kPrinter, mode);
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded here and
    // the null result lets the caller stop.
    EXPECT_TRUE(sheet) << sheet.message();
    return sheet ? std::move(sheet.value()) : nullptr;
}

::testing::AssertionResult same_record(const m3::DriverDevmode& expected, const m3::DriverDevmode& actual) {
    const auto* a = reinterpret_cast<const std::uint8_t*>(&expected);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&actual);
    for (std::size_t i = 0; i < sizeof(m3::DriverDevmode); ++i) {
        if (a[i] != b[i]) {
            // Offsets from 220 on are also given relative to the private part: byte 232 is private
            // +12. Bytes of the public part show -1.
            return ::testing::AssertionFailure() << "records differ first at byte " << i << " (private +"
                                                 << (i >= 220 ? static_cast<long>(i) - 220 : -1) << "): expected "
                                                 << int(a[i]) << ", got " << int(b[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace m3test

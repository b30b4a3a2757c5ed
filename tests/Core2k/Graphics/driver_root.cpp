/*
 * Fills a temporary root with driver files and spooler settings, then opens the printer and loads
 * the driver from that tree. The constructor writes every file before it opens or loads anything,
 * and the destructor lets go of printer, driver and fake library in turn before it resets the
 * spooler. A job runs from start_job through the driver's calls to finish_job, which reads the
 * output file back. The log and control calls look up their exports in the fake library on each
 * call.
 */
#include "driver_root.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace m3test {
namespace {

constexpr const char* kSpoolFolder = "C/WINDOWS/system32/spool";
constexpr const char16_t* kDriverPath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\M3KVGC2K.DLL";
constexpr const char16_t* kCommandPath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\M3KVCMD.dll";

using FakeControlFn = void (*)(int, std::uint32_t, const char*);
using FakeLogFn = int (*)(char*, int);

// Binary mode keeps carriage returns and raw stream bytes as they are. A file that can't be opened
// gives an empty string, the same as an empty file.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

const std::vector<std::string> kRoundPapers = {
    "PaperInfo01=Round,1,2200,3100,0,0,2200,3100,2200,3100,0,0,2000,3000,100,50,"
    "2200,3100,2200,3100,0,0,2000,3000,100,50",
    "PaperInfo03=Band,11,2000,3008,0,0,2000,3008,2000,3008,0,0,2000,3008,0,0,"
    "2000,3008,2000,3008,0,0,2000,3008,0,0",
    "PaperInfo09=Band turned,261,3008,2000,0,0,3008,2000,3008,2000,0,0,3008,2000,0,0,"
    "3008,2000,3008,2000,0,0,3008,2000,0,0",
};

std::string model_file(const std::vector<std::string>& replaced_lines) {
    std::istringstream in(read_all(source_dir() / "modelspec" / "M3KVSPEC.ini"));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        for (const std::string& replacement : replaced_lines) {
            // The key keeps its "=", so "PaperInfo01=" can't match a longer key. Each replacement
            // must therefore contain "="; without one the key is empty and matches every line. A
            // key found nowhere in the model changes nothing, and of two replacements with the
            // same key the later wins.
            const auto key = replacement.substr(0, replacement.find('=') + 1);
            if (line.rfind(key, 0) == 0) {
                line = replacement;
            }
        }
        out += line + "\n";
    }
    return out;
}

DriverRoot::DriverRoot(CommandLibrary command, std::string_view model, std::string_view printer_data) {
    install_module("M3KVGC2K.DLL");
    install_module("M3KVSPEC.DLL");
    // An empty model selects the source tree's file, so this parameter can't install an empty one.
    write_file(kDriverFolder, "M3KVSPEC.ini", model.empty() ? model_file() : std::string(model));
    if (command == CommandLibrary::Real) {
        install_module("M3KVCMD.dll");
        install_module("M3KVCA.DLL");
    } else if (command == CommandLibrary::Fake) {
        // Installed under the real library's file name, so a load by kCommandPath gets the fake.
        install_module("FAKECMD.DLL", "M3KVCMD.dll");
        // Held by the test, so the log outlives the driver's unload at the job's end.
        fake_ = host::load_module(kCommandPath);
        // Starts the log and page count from zero.
        fake_control(0, 0);
    }
    std::string printers =
        "[Printer M3 Photo]\nPort = C:\\out\\photo.prn\nDriver = M3 Photo Driver\n";
    if (!printer_data.empty()) {
        // The data is one or more ready "name = value" lines, such as "PriorMode = binary:00".
        printers += "[PrinterData M3 Photo]\n" + std::string(printer_data) + "\n";
    }
    write_file(kSpoolFolder, "printers.ini", printers);
    write_file("C/out", "photo.prn", "");
    printer_ = spooler::open_printer(u"M3 Photo");
    driver_ = host::load_module(kDriverPath);
}

DriverRoot::~DriverRoot() {
    // The handle stays None if the printer did not open.
    if (printer_ != spooler::PrinterHandle::None) {
        spooler::close_printer(printer_);
    }
    if (driver_ != nullptr) {
        host::free_module(driver_);
    }
    if (fake_ != nullptr) {
        host::free_module(fake_);
    }
    spooler::reset_spooler();
}

DrvEnableDriverFn DriverRoot::enable_driver() const {
    return host::find_export_as<DrvEnableDriverFn>(driver_, "DrvEnableDriver");
}

DrvDisableDriverFn DriverRoot::disable_driver() const {
    return host::find_export_as<DrvDisableDriverFn>(driver_, "DrvDisableDriver");
}

std::uint32_t DriverRoot::start_job(const std::u16string& document, const std::u16string& datatype) {
    spooler::DocInfo doc;
    doc.document_name = document;
    doc.datatype = datatype;
    return spooler::start_doc_printer(printer_, doc);
}

std::string DriverRoot::finish_job() {
    spooler::end_doc_printer(printer_);
    return port_contents();
}

std::string DriverRoot::port_contents() const { return read_all(path() / "C" / "out" / "photo.prn"); }

std::string DriverRoot::fake_log() const {
    auto log = host::find_export_as<FakeLogFn>(fake_, "FakeLog");
    if (log == nullptr) {
        return {};
    }
    std::string buffer(1 << 16, '\0');
    const int n = log(buffer.data(), static_cast<int>(buffer.size()));
    // FakeLog returns the full log length even when it copied less. A log of 70000 characters
    // fills the 65536-byte buffer with 65535 and a terminator, so the size is cut to 65535.
    buffer.resize(static_cast<std::size_t>(std::min<int>(n, static_cast<int>(buffer.size()) - 1)));
    return buffer;
}

void DriverRoot::fake_control(int what, std::uint32_t value, const char* text) const {
    if (auto control = host::find_export_as<FakeControlFn>(fake_, "FakeControl")) {
        control(what, value, text);
    }
}

}  // namespace m3test

#include "working_root.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace m3print {
namespace {

const fs::path kDriverFolder = fs::path("C") / "WINDOWS" / "system32" / "spool" / "drivers" / "w32x86" / "3";
const fs::path kSpoolFolder = fs::path("C") / "WINDOWS" / "system32" / "spool";

std::string printers_ini(const std::optional<fs::path>& device) {
    std::string text;
    if (device) {
        text += "[Ports]\nDEVICE = " + device->string() + "\n\n";
    }
    text += "[Printer M3 Photo]\nPort = ";
    text += device ? "DEVICE" : "C:\\out\\job.prn";
    text += "\nDriver = M3 Photo Driver\n";
    return text;
}

}  // namespace

std::variant<std::unique_ptr<WorkingRoot>, std::string> WorkingRoot::create(const fs::path& source_root,
                                                                             const std::optional<fs::path>& device) {
    std::error_code ec;
    const fs::path drivers = source_root / kDriverFolder;
    if (!fs::is_directory(drivers, ec)) {
        return "no driver directory in host root " + source_root.string() + " (build the tree or give --root)";
    }
    std::string pattern = (fs::temp_directory_path(ec) / "m3print-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return "cannot make a working folder in " + fs::temp_directory_path(ec).string();
    }
    std::unique_ptr<WorkingRoot> root(new WorkingRoot(pattern));
    fs::create_directories(root->path_ / kDriverFolder, ec);
    fs::create_directories(root->path_ / "C" / "out", ec);
    if (!ec) {
        fs::copy(drivers, root->path_ / kDriverFolder, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
    }
    if (ec) {
        return "cannot prepare the working root " + root->path_.string() + ": " + ec.message();
    }
    std::ofstream ini(root->path_ / kSpoolFolder / "printers.ini", std::ios::binary);
    ini << printers_ini(device ? std::optional<fs::path>(fs::absolute(*device, ec)) : std::nullopt);
    if (!ini.flush()) {
        return "cannot write printers.ini in " + root->path_.string();
    }
    return root;
}

WorkingRoot::~WorkingRoot() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace m3print

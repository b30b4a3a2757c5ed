/*
 * Builds a temporary host root in which a whole print job can run, and reads back what the job
 * left there. The constructor installs the modules, a model file with two replaced papers and a
 * printers.ini, then creates the folder the port file goes to. A job runs while the object lives,
 * and the port file and the spool directory are read from disk at each call. BandCapture is
 * independent of the root: take() files copies of bands by page, and pixel() searches those copies
 * afterwards.
 */
#include "print_root.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "spooler/spooler.h"

namespace m3test {
namespace {

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::vector<std::string> kRoundPapers = {
    "PaperInfo03=Band,11,2000,3008,0,0,2000,3008,2000,3008,0,0,2000,3008,0,0,"
    "2000,3008,2000,3008,0,0,2000,3008,0,0",
    "PaperInfo09=Band turned,261,3008,2000,0,0,3008,2000,3008,2000,0,0,3008,2000,0,0,"
    "3008,2000,3008,2000,0,0,3008,2000,0,0",
};

// Replaces lines only where the model file already has the key, so a paper missing from the file
// is not added.
std::string model_file() {
    std::istringstream in(read_all(source_dir() / "modelspec" / "M3KVSPEC.ini"));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        for (const std::string& replacement : kRoundPapers) {
            // The compared prefix runs up to and including "=", here "PaperInfo03=", so a longer
            // key that merely starts the same way is left alone.
            if (line.rfind(replacement.substr(0, replacement.find('=') + 1), 0) == 0) {
                line = replacement;
            }
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace

m3::DriverDevmode round_devmode(std::int16_t paper, std::int16_t orientation) {
    m3::DriverDevmode dm = postcard_devmode();
    dm.Public.dmPaperSize = paper;
    dm.Public.dmOrientation = orientation;
    return dm;
}

PrintRoot::PrintRoot(bool with_command_library, const std::string& printer_data) {
    install_module("M3KVGC2K.DLL");
    install_module("M3KVSPEC.DLL");
    write_file(kDriverFolder, "M3KVSPEC.ini", model_file());
    if (with_command_library) {
        install_module("M3KVCMD.dll");
        install_module("M3KVCA.DLL");
    }
    write_file("C/WINDOWS/system32/spool", "printers.ini",
               "[Printer M3 Photo]\nPort = C:\\out\\photo.prn\nDriver = M3 Photo Driver\n" +
                   (printer_data.empty() ? "" : "[PrinterData M3 Photo]\n" + printer_data + "\n"));
    std::filesystem::create_directories(path() / "C" / "out");
}

// This body runs before the TempRoot base is destroyed, so the spooler is reset while the root
// still stands.
PrintRoot::~PrintRoot() { spooler::reset_spooler(); }

std::optional<std::string> PrintRoot::port_contents() const {
    const auto file = path() / "C" / "out" / "photo.prn";
    if (!std::filesystem::exists(file)) {
        return std::nullopt;
    }
    return read_all(file);
}

std::vector<std::string> PrintRoot::spool_files() const {
    std::vector<std::string> names;
    const auto dir = path() / "C" / "WINDOWS" / "system32" / "spool" / "PRINTERS";
    // With the error code overload a missing spool directory gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

void BandCapture::take(int page, EngPoint origin, const SURFOBJ& band) {
    if (pages.size() <= static_cast<std::size_t>(page)) {
        pages.resize(static_cast<std::size_t>(page) + 1);
    }
    CapturedBand captured{origin, band.size, {}};
    const std::size_t row = static_cast<std::size_t>(band.size.cx) * 3;
    captured.pixels.resize(row * static_cast<std::size_t>(band.size.cy));
    for (int y = 0; y < band.size.cy; ++y) {
        // The source advances by the stride but only width * 3 bytes are copied, so padding at the
        // row ends is dropped. A band 2000 pixels wide is stored as rows of 6000 bytes.
        const std::uint8_t* src = band.scan0 + static_cast<std::ptrdiff_t>(y) * band.stride;
        std::copy(src, src + row, captured.pixels.begin() + static_cast<std::ptrdiff_t>(y * row));
    }
    pages[static_cast<std::size_t>(page)].push_back(std::move(captured));
}

std::optional<std::uint32_t> BandCapture::pixel(int page, int x, int y) const {
    // A negative page turns into a huge index here and also yields nullopt.
    if (static_cast<std::size_t>(page) >= pages.size()) {
        return std::nullopt;
    }
    for (const CapturedBand& band : pages[static_cast<std::size_t>(page)]) {
        const int bx = x - band.origin.x;
        const int by = y - band.origin.y;
        if (bx >= 0 && by >= 0 && bx < band.size.cx && by < band.size.cy) {
            // For a band 10 pixels wide, bx = 3 and by = 2 give the offset (2 * 10 + 3) * 3 = 69.
            const std::uint8_t* p = band.pixels.data() + (static_cast<std::size_t>(by) * band.size.cx + bx) * 3;
            // The first byte in memory becomes the lowest: 0x10, 0x20, 0x30 read as 0x302010.
            return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                   static_cast<std::uint32_t>(p[2]) << 16;
        }
    }
    return std::nullopt;
}

}  // namespace m3test

/*
 * Lays out a temporary spooler root on disk, with an output folder and a printers.ini, and calls
 * reset_spooler after writing the file. The port path C:\output\photo.prn stands for
 * C/output/photo.prn under the root, which is where the port is read back.
 */
#include "monitor_root.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "spooler/spooler.h"

namespace montest {

MonitorRoot::MonitorRoot() {
    std::filesystem::create_directories(path() / "C/output");
    ::setenv("M3_DISPLAY", "headless", 1);  // the monitors these tests start, whatever DISPLAY says
    configure();
}

// `extra` follows the keys of [Printer To File], so it has to open its own section or it adds to
// that printer.
void MonitorRoot::configure(const std::string& extra) const {
    write_file("C/WINDOWS/system32/spool", "printers.ini",
               "[Server]\nUserName = tester\n\n[Printer M3 Photo]\nPort = C:\\output\\photo.prn\nDriver = D\n\n"
               "[Printer To File]\nPort = FILE:\nDriver = D\n" + extra);
    spooler::reset_spooler();
}

// A missing file reads as an empty string, just like an empty one; port_exists tells the two
// apart.
std::string MonitorRoot::port_contents() const {
    std::ifstream in(path() / "C/output/photo.prn", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool MonitorRoot::port_exists() const { return std::filesystem::exists(path() / "C/output/photo.prn"); }

}  // namespace montest

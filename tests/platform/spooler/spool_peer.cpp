// A second process for the shared-queue tests. Usage: spool_peer ROOT COMMAND ARGS...
//   print PRINTER BYTES    starts a document, writes half, says "started ID", waits for a
//                          line on its input, writes the rest and ends the document; says
//                          "ended 1" or "ended 0 ERROR"
//   set-data PRINTER NAME  stores the binary value 01 02 03 under NAME
//   start PRINTER          starts a document and says its id
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "host/codepage.h"
#include "host/last_error.h"
#include "host/paths.h"
#include "spooler/spooler.h"

namespace {

std::u16string wide(const char* text) { return host::utf8_to_utf16(text); }

bool write_all(spooler::PrinterHandle h, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += 4096) {
        const std::size_t n = std::min<std::size_t>(4096, bytes.size() - at);
        if (!spooler::write_printer(h, std::span(bytes).subspan(at, n))) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 64;
    host::set_root_directory(argv[1]);
    const std::string command = argv[2];
    const auto printer = spooler::open_printer(wide(argv[3]));
    if (printer == spooler::PrinterHandle::None) return 2;
    if (command == "print" && argc == 5) {
        const std::vector<std::uint8_t> half(std::strtoul(argv[4], nullptr, 10) / 2, 0x42);
        const auto id = spooler::start_doc_printer(printer, {u"Peer document"});
        if (id == 0 || !write_all(printer, half)) return 3;
        std::cout << "started " << id << std::endl;
        std::string line;
        std::getline(std::cin, line);
        const bool ok = write_all(printer, half) && spooler::end_doc_printer(printer);
        std::cout << "ended " << ok;
        if (!ok) std::cout << ' ' << host::last_error();
        std::cout << std::endl;
        return 0;
    }
    if (command == "set-data" && argc == 5) {
        const std::uint8_t value[] = {1, 2, 3};
        return spooler::set_printer_data(printer, wide(argv[4]), spooler::binary_data(value)) ? 0 : 3;
    }
    if (command == "start") {
        const auto id = spooler::start_doc_printer(printer, {u"Peer document"});
        std::cout << id << std::endl;
        std::string line;
        std::getline(std::cin, line);
        return id == 0 ? 3 : 0;
    }
    return 64;
}

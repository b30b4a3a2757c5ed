// m3statuswriter PRINTER DOCUMENT SCRIPT: plays a scripted printer session on the
// printer's status channel (see parse_script), as the status writer would during a job.
// It says each step on standard output; a cancel from the monitor cancels the printer's
// job of that document and ends the session. Exit status: 0 played, 1 cancelled, 2 usage
// or no channel.
#include <cstdio>
#include <string>

#include "host/codepage.h"
#include "statuswriter/status_writer.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: m3statuswriter PRINTER DOCUMENT SCRIPT\n");
        return 2;
    }
    const auto steps = statuswriter::parse_script(argv[3]);
    if (!steps) {
        std::fprintf(stderr, "m3statuswriter: %s\n", steps.message().c_str());
        return 2;
    }
    auto writer = statuswriter::StatusWriter::start(host::utf8_to_utf16(argv[1]), host::utf8_to_utf16(argv[2]));
    if (!writer) {
        std::fprintf(stderr, "m3statuswriter: the printer has no status channel\n");
        return 2;
    }
    std::printf("active\n");
    std::fflush(stdout);
    writer->play(*steps);
    const bool played = writer->wait_script();
    std::printf(played ? "played\n" : "cancelled\n");
    std::fflush(stdout);
    writer->finish();
    return played ? 0 : 1;
}

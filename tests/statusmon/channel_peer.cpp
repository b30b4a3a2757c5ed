// A writer process for the channel tests. Usage: channel_peer ROOT hammer PRINTER MS
// rewrites the document name and status code, alternating two values of each, for MS.
#include <chrono>
#include <cstdlib>
#include <string>

#include "host/paths.h"
#include "statusmon/status_channel.h"

int main(int argc, char** argv) {
    if (argc != 5 || std::string(argv[2]) != "hammer") return 64;
    host::set_root_directory(argv[1]);
    const std::string printer = argv[3];
    auto channel = statusmon::OpenStatusChannel(std::u16string(printer.begin(), printer.end()));
    if (!channel) return 2;
    const std::u16string names[] = {std::u16string(254, u'A'), u"BB"};
    const std::uint32_t codes[] = {0x7A, 0x202};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[4]));
    for (unsigned i = 0; std::chrono::steady_clock::now() < end; ++i) {
        if (!channel->SetDocumentName(names[i % 2]) || !channel->SetStatusCode(codes[i % 2])) return 3;
    }
    return 0;
}

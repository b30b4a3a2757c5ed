// A second process for the named-object tests. Usage: ipc_peer ROOT COMMAND ARGS...
//   hold-mutex NAME              takes the mutex, says "held", then sleeps until killed
//   hammer NAME MILLISECONDS     rewrites the shared record under its mutex for a while
//   pulse NAME COUNT             pulses the event COUNT times, 2 ms apart
//   receive CLASS DELAY_MS       answers copy-data messages (tag + length, after a delay)
//                                until its standard input closes
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

#include "host/paths.h"
#include "ipc/copy_data.h"
#include "ipc/named_event.h"
#include "ipc/named_mutex.h"
#include "ipc/shared_memory.h"
#include "shared_record.h"

using namespace std::chrono_literals;

namespace {

int hold_mutex(const std::string& name) {
    auto mutex = ipc::NamedMutex::open(name);
    if (!mutex || mutex->wait(5s) != ipc::WaitResult::Acquired) return 2;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(1s);
}

int hammer(const std::string& name, int milliseconds) {
    auto memory = ipc::SharedMemory::open(name, sizeof(ipctest::SharedRecord));
    auto mutex = ipc::NamedMutex::open(name + "_SEM");
    if (!memory || !mutex) return 2;
    auto* record = static_cast<ipctest::SharedRecord*>(memory->data());
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::uint32_t round = 0;
    while (std::chrono::steady_clock::now() < end) {
        ipc::MutexLock lock(*mutex, 1s);
        if (!lock.acquired()) return 3;
        ipctest::fill(*record, ++round);
    }
    return 0;
}

int pulse(const std::string& name, int count) {
    auto event = ipc::NamedEvent::open(name);
    if (!event) return 2;
    for (int i = 0; i < count; ++i) {
        event->pulse();
        std::this_thread::sleep_for(2ms);
    }
    return 0;
}

int receive(const std::string& window_class, int delay_ms) {
    auto receiver = ipc::CopyDataReceiver::start(window_class, [delay_ms](std::uint32_t tag, std::span<const std::uint8_t> data) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        return static_cast<std::intptr_t>(tag + data.size());
    });
    if (!receiver) return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 64;
    host::set_root_directory(argv[1]);
    const std::string command = argv[2];
    if (command == "hold-mutex") return hold_mutex(argv[3]);
    if (command == "hammer" && argc == 5) return hammer(argv[3], std::atoi(argv[4]));
    if (command == "pulse" && argc == 5) return pulse(argv[3], std::atoi(argv[4]));
    if (command == "receive" && argc == 5) return receive(argv[3], std::atoi(argv[4]));
    return 64;
}

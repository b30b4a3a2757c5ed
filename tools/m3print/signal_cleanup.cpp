#include "signal_cleanup.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace m3print {
namespace {

std::mutex g_mutex;
std::vector<fs::path> g_paths;

sigset_t cleanup_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Waits for one of the signals, removes what is registered and ends the process of that
// signal, so that the caller sees the usual status. Not a handler: any call is safe here.
void wait_and_clean() {
    const sigset_t set = cleanup_signals();
    int signal_number = 0;
    while (sigwait(&set, &signal_number) != 0) {
    }
    {
        std::lock_guard lock(g_mutex);
        std::error_code ec;
        for (const fs::path& path : g_paths) {
            fs::remove_all(path, ec);
        }
        g_paths.clear();
        // The lock stays taken: nothing registers or removes anything from now on.
        ::signal(signal_number, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal_number);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(signal_number);
        std::_Exit(128 + signal_number);
    }
}

}  // namespace

void install_signal_cleanup() {
    ::signal(SIGPIPE, SIG_IGN);
    const sigset_t set = cleanup_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(wait_and_clean).detach();
}

void remove_on_signal(const fs::path& path) {
    std::lock_guard lock(g_mutex);
    g_paths.push_back(path);
}

std::optional<fs::path> make_removed_on_signal(const std::function<std::optional<fs::path>()>& make) {
    std::lock_guard lock(g_mutex);
    auto made = make();
    if (made) g_paths.push_back(*made);
    return made;
}

void forget_on_signal(const fs::path& path) {
    std::lock_guard lock(g_mutex);
    std::erase(g_paths, path);
}

}  // namespace m3print

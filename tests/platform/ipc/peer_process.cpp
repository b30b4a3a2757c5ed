/*
 * Starts a helper program with pipes on its standard input and output, and exchanges lines with
 * it. The constructor spawns it; callers then read, write or signal, and wait collects its status
 * once and remembers it. If spawning fails, pid_ stays -1, signals do nothing and wait returns
 * -1000. The destructor kills and reaps a child not yet waited for, so none outlives its test.
 */
#include "peer_process.h"

#include <csignal>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/paths.h"

extern char** environ;

namespace ipctest {

PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& args, bool root_argument) {
    int to_child[2], from_child[2];
    // Close-on-exec keeps the parent's pipe ends out of the child, which would otherwise hold its
    // own input open and never see it end. The dup2 copies on 0 and 1 do not inherit the flag.
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return;
    std::vector<std::string> all = {program};
    if (root_argument) all.push_back(host::root_directory().string());
    all.insert(all.end(), args.begin(), args.end());
    // Pointers are taken only once all is complete, since growing it could move the strings.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    std::vector<std::string> env_text;
    // Drops an inherited M3_ROOT so that the child sees only the current root.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).rfind("M3_ROOT=", 0) != 0) env_text.emplace_back(*e);
    }
    env_text.push_back("M3_ROOT=" + host::root_directory().string());
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
}

PeerProcess::~PeerProcess() {
    if (pid_ > 0 && !reaped_) {
        kill_hard();
        wait();
    }
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
}

std::string PeerProcess::read_line() {
    std::string line;
    for (;;) {
        pollfd p{out_, POLLIN, 0};
        // The ten seconds start afresh for each byte. A timeout discards a partial line, while end
        // of output returns it.
        if (::poll(&p, 1, 10'000) <= 0) return {};
        char c;
        if (::read(out_, &c, 1) != 1) return line;
        if (c == '\n') return line;
        line += c;
    }
}

void PeerProcess::send_line(const std::string& line) {
    const std::string text = line + "\n";
    if (in_ >= 0) (void)!::write(in_, text.data(), text.size());
}

void PeerProcess::terminate() {
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGTERM);
}

void PeerProcess::close_input() {
    if (in_ >= 0) ::close(in_);
    // Keeps the destructor from closing a descriptor number that may since have been reused.
    in_ = -1;
}

void PeerProcess::kill_hard() {
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
}

int PeerProcess::wait() {
    if (pid_ <= 0) return -1000;
    if (!reaped_) {
        while (::waitpid(pid_, &status_, 0) < 0) {
        }
        // Once reaped, the pid may belong to another process, so this flag also stops later
        // signals.
        reaped_ = true;
    }
    if (WIFSIGNALED(status_)) return -WTERMSIG(status_);
    return WEXITSTATUS(status_);
}

}  // namespace ipctest

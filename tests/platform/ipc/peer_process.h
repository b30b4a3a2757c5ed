#pragma once
// A helper program run as a second process: its pid, a pipe to its standard input and one
// from its output. It gets the current host root as its first argument, or else through
// $M3_ROOT.
#include <string>
#include <vector>

namespace ipctest {

class PeerProcess {
public:
    PeerProcess(const std::string& program, const std::vector<std::string>& args, bool root_argument = true);
#ifdef M3_IPC_PEER
    explicit PeerProcess(const std::vector<std::string>& args) : PeerProcess(M3_IPC_PEER, args) {}
#endif
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Reads one line of its output (without the newline); empty on end or after 10 s.
    std::string read_line();
    void send_line(const std::string& line);
    void close_input();
    void terminate();  // SIGTERM
    void kill_hard();
    // Its exit code, or -signal when a signal ended it.
    int wait();

private:
    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

}  // namespace ipctest

#pragma once
// A running ipc_peer: its pid, a pipe to its standard input and one from its output.
#include <string>
#include <vector>

namespace ipctest {

class PeerProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& args);  // after ROOT: command and its arguments
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Reads one line of its output (without the newline); empty on end or after 10 s.
    std::string read_line();
    void close_input();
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

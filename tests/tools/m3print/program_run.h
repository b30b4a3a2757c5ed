#pragma once
// Runs m3print as a separate process in a folder of the test's own, with TMPDIR set, its
// output captured in files; started in the background where a test must act while the
// job runs (signals), or waited for.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace m3test {

struct ProgramResult {
    int exit_status = -1;  // -1 when a signal ended the process
    int signal = 0;
    std::string out;
    std::string err;
};

class ProgramRun {
public:
    // `logs` receives stdout and stderr; `cwd` is the working folder; `tmpdir` TMPDIR.
    ProgramRun(std::filesystem::path program, std::filesystem::path cwd, std::filesystem::path tmpdir,
               std::filesystem::path logs);

    struct Started {
        pid_t pid = -1;
        int run = 0;
    };
    Started start(const std::vector<std::string>& args);
    // Later runs read their standard input from `file` (else /dev/null's nothing).
    void stdin_from(std::filesystem::path file) { stdin_ = std::move(file); }
    // Later runs as this user and group (the test must be root).
    void run_as(uid_t user, gid_t group) {
        user_ = user;
        group_ = group;
    }
    ProgramResult wait(Started started) const;
    ProgramResult run(const std::vector<std::string>& args) { return wait(start(args)); }

private:
    std::filesystem::path program_, cwd_, tmpdir_, logs_;
    std::filesystem::path stdin_ = "/dev/null";
    int runs_ = 0;
    uid_t user_ = static_cast<uid_t>(-1);
    gid_t group_ = static_cast<gid_t>(-1);
};

}  // namespace m3test

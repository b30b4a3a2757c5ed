/*
 * Forks a program with its streams sent to numbered files, then reaps it and reads those files
 * back. start() returns the pid together with the run number, and wait() rebuilds the same file
 * names from that number, so several runs can be under way and be waited for in whatever order a
 * test needs. The counter rises with each start, which keeps the files of one object's runs apart.
 */
#include "program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tool_run.h"

extern char** environ;

namespace fs = std::filesystem;

namespace m3test {

ProgramRun::ProgramRun(fs::path program, fs::path cwd, fs::path tmpdir, fs::path logs)
    : program_(std::move(program)), cwd_(std::move(cwd)), tmpdir_(std::move(tmpdir)), logs_(std::move(logs)) {}

ProgramRun::Started ProgramRun::start(const std::vector<std::string>& args) {
    ++runs_;
    const std::string out = (logs_ / ("run" + std::to_string(runs_) + ".out")).string();
    const std::string err = (logs_ / ("run" + std::to_string(runs_) + ".err")).string();
    // Everything the child needs is made before the fork: only exec-safe calls after it.
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) env_text.emplace_back(*e);
    }
    env_text.push_back("TMPDIR=" + tmpdir_.string());
    std::vector<char*> envp;
    // These pointers reach into the strings of env_text, so that vector must be complete first: a
    // later push_back could move the strings.
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_text{program_.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string cwd = cwd_.string();
    const std::string input = stdin_.string();

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int i = ::open(input.c_str(), O_RDONLY);
        // Status 126 marks a failed setup and 127 a failed execve; both reach the caller as an
        // ordinary exit_status.
        if (o < 0 || e < 0 || i < 0 || ::dup2(i, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 ||
            ::chdir(cwd.c_str()) != 0) {
            ::_exit(126);
        }
        // The uid goes last, because a process that has given up root may no longer change its
        // groups.
        if (user_ != static_cast<uid_t>(-1) && (::setgroups(0, nullptr) != 0 || ::setgid(group_) != 0 ||
                                                ::setuid(user_) != 0)) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return {pid, runs_};
}

ProgramResult ProgramRun::wait(Started started) const {
    int raw = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
    while (::waitpid(started.pid, &raw, 0) < 0 && errno == EINTR) {
    }
    ProgramResult r;
    if (WIFEXITED(raw)) r.exit_status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
    r.out = read_text(logs_ / ("run" + std::to_string(started.run) + ".out"));
    r.err = read_text(logs_ / ("run" + std::to_string(started.run) + ".err"));
    return r;
}

}  // namespace m3test

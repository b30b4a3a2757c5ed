/*
 * Ties a print job to a status writer and, when asked, a prnmon child process. The constructor
 * starts the writer first, hands it the script and then spawns the monitor; page and failed
 * publish through the writer. The destructor drops the writer before it waits for the child,
 * because that is what asks the monitor to close. Without a writer the publishing calls do
 * nothing.
 */
#include "status_session.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/codepage.h"
#include "host/paths.h"
#include "working_root.h"

extern char** environ;

namespace m3print {

namespace {

// prnmon runs in the job's root; it keeps the terminal's input unless a photo comes that way.
int start_prnmon(bool reads_stdin) {
    const char* configured = std::getenv("M3_PRNMON");
    const std::string program = configured != nullptr && *configured != '\0' ? configured : "prnmon";
    std::string printer = host::utf16_to_utf8(kPrinterName);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), printer.data(), nullptr};
    std::vector<std::string> env_text;
    // The inherited M3_ROOT is dropped before the new one is added, so the child sees a single
    // value, that of this job's root.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).rfind("M3_ROOT=", 0) != 0) env_text.emplace_back(*e);
    }
    env_text.push_back("M3_ROOT=" + host::root_directory().string());
    // Pointers are taken once env_text is complete: a later push_back could move the strings and
    // leave them dangling.
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Unless told to read it, the child gets /dev/null as descriptor 0 and cannot take bytes meant
    // for this process.
    if (!reads_stdin) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace

StatusSession::StatusSession(std::u16string document, bool start_monitor, const std::string& script,
                             bool monitor_reads_stdin) {
    writer_ = statuswriter::StatusWriter::start(kPrinterName, std::move(document));
    if (writer_ && !script.empty()) {
        if (auto steps = statuswriter::parse_script(script)) writer_->play(std::move(*steps));
    }
    if (start_monitor) monitor_pid_ = start_prnmon(monitor_reads_stdin);
}

StatusSession::~StatusSession() {
    writer_.reset();  // asks the monitor to close
    if (monitor_pid_ > 0) {
        // The monitor ends within a refresh; one that hangs is left to itself.
        for (int i = 0; i < 300; ++i) {
            // Zero means still running; the child's id or -1 ends the wait, which otherwise gives
            // up after about 300 x 10 ms = 3 seconds.
            if (::waitpid(monitor_pid_, nullptr, WNOHANG) != 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

void StatusSession::page(std::size_t number, std::size_t count) {
    if (!writer_) return;
    const std::string text = "Page " + std::to_string(number) + " of " + std::to_string(count);
    writer_->publish_progress(number, host::utf8_to_utf16(text));
}

void StatusSession::failed(std::uint32_t spooler_error) {
    if (writer_ && !writer_->cancelled()) writer_->publish_status(statuswriter::code_for_delivery_error(spooler_error));
}

}  // namespace m3print

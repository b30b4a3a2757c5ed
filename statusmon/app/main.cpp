// prnmon PRINTER NAME: the status window of one printer. It follows the printer's status
// channel while a job prints, and cancels the job on request.
//
// The window is kept in memory (headless) and the program takes commands on standard
// input, one a line: "click ID" presses a button, "state" says
// what the window shows, "png PATH" paints it into a PNG, "close" closes it.
// Exit status: 1 after the window ran and closed, 0 when no window was made.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "headless_frame.h"
#include "host/codepage.h"
#include "ipc/copy_data.h"
#include "statusmon/monitor.h"

namespace {

std::u16string printer_name(int argc, char** argv) {
    std::string name;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) name += ' ';
        name += argv[i];
    }
    return host::utf8_to_utf16(name);
}

}  // namespace

int main(int argc, char** argv) {
    // The end of the session arrives as a signal; a thread turns it into a close request.
    // Blocked before any thread starts, so every thread leaves it to that one.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    const std::u16string printer = printer_name(argc, argv);
    if (statusmon::start_up_checks(printer) == statusmon::StartUp::Exit) return 0;

    statusmon::HeadlessFrame frame;
    statusmon::Monitor monitor(printer, frame);
    auto receiver = ipc::CopyDataReceiver::start(statusmon::kWindowClass, [&](std::uint32_t tag, auto data) {
        return monitor.on_instance_query(tag, data);
    });
    if (!receiver) return 0;  // no window

    std::thread([&frame, ending] {
        int signal = 0;
        sigwait(&ending, &signal);
        frame.post("close");
    }).detach();
    std::thread([&frame] {
        std::string line;
        while (std::getline(std::cin, line)) frame.post(line);
    }).detach();

    if (!monitor.set_up()) {
        frame.post("close");
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        const std::string command = frame.next_command();
        if (command == "close") break;
        if (command == "click 1003") {
            monitor.on_cancel();
        } else if (command == "click 1004") {
            monitor.on_retry();
        } else if (command == "state") {
            std::fputs(statusmon::describe(frame.state()).c_str(), stdout);
        } else if (command.rfind("png ", 0) == 0) {
            const auto status = statusmon::paint_png(frame.state(), command.substr(4));
            std::printf("%s\n", status ? "painted" : status.message().c_str());
        }
        std::fflush(stdout);
    }
    receiver->reset();
    monitor.shut_down();
    std::printf("closed\n");
    std::fflush(stdout);
    return 1;
}

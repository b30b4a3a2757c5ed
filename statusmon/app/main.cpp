// prnmon PRINTER NAME: the status window of one printer. It follows the printer's status
// channel while a job prints, and cancels the job on request.
//
//   prnmon [--script FILE] PRINTER NAME   (M3_DISPLAY=desktop|headless chooses the display)
//
// On the desktop the window is a real one; headless it is drawn only when asked (an input
// script's snapshot, or "png"). Either way the program also takes commands on standard
// input, one a line: "click ID" sends a button's command, "state" says what the window
// shows, "png PATH" renders it into a PNG, "close" closes it.
// Exit status: 1 after the window ran and closed, 0 when no window was made.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "host/codepage.h"
#include "host/modules.h"
#include "ipc/copy_data.h"
#include "status_window.h"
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
    std::string error;
    if (!host::win::take_script_option(argc, argv, &error)) {
        std::fprintf(stderr, "prnmon: %s\n", error.c_str());
        return 0;
    }
    const std::u16string printer = printer_name(argc, argv);
    if (statusmon::start_up_checks(printer) == statusmon::StartUp::Exit) return 0;

    if (auto started = host::win::start_display(host::win::preferred_backend()); !started) {
        std::fprintf(stderr, "prnmon: %s\n", started.message().c_str());
        return 0;
    }
    // Shared with the input and signal threads, which outlive the loop.
    std::shared_ptr<statusmon::StatusWindow> window = statusmon::StatusWindow::create();
    if (!window) {
        std::fprintf(stderr, "prnmon: the status window cannot be made\n");
        return 0;
    }
    statusmon::Monitor monitor(printer, *window);
    window->attach(monitor);
    auto receiver = ipc::CopyDataReceiver::start(statusmon::kWindowClass, [&](std::uint32_t tag, auto data) {
        return monitor.on_instance_query(tag, data);
    });
    if (!receiver) return 0;  // no window another monitor could find

    std::thread([view = window, ending] {
        int signal = 0;
        sigwait(&ending, &signal);
        view->post_close();
    }).detach();
    std::thread([view = window] {
        std::string line;
        while (std::getline(std::cin, line)) view->post_input(line);
    }).detach();

    if (monitor.set_up()) {
        host::win::show_window(window->frame(), host::win::SW_SHOW);
        host::win::set_foreground_window(window->frame());
    } else {
        window->post_close();
    }
    std::printf("ready\n");
    std::fflush(stdout);
    host::win::run_message_loop();
    if (!host::win::script_error().empty()) std::fprintf(stderr, "prnmon: %s\n", host::win::script_error().c_str());
    receiver->reset();
    monitor.shut_down();
    std::printf("closed\n");
    std::fflush(stdout);
    return 1;
}

// m3print with the status window: ten photos to a device whose reader stalls; prnmon shows
// the document and the simulated paper-out, Retry resumes, Cancel stops the job.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "../platform/ipc/peer_process.h"
#include "support/temp_root.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> state(ipctest::PeerProcess& p) {
    p.send_line("state");
    std::map<std::string, std::string> fields;
    for (std::string line = p.read_line(); !line.empty() && line != "end"; line = p.read_line()) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

bool shows(ipctest::PeerProcess& p, const std::string& key, const std::string& value) {
    for (int i = 0; i < 200; ++i) {
        if (state(p)[key] == value) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

TEST(StatusWindowEndToEnd, PaperOutRetryThenCancelDeliversNoCompleteStream) {
    m3test::TempRoot scratch;
    const fs::path dir = scratch.path();
    std::vector<std::string> args = {"--root", M3PRINT_ROOT, "--device", (dir / "lp0").string(), "--status-monitor",
                                     "--status-script", "0x7A:retry,0x202:60000"};
    for (int i = 1; i <= 10; ++i) {
        const fs::path photo = dir / ("photo-" + std::to_string(i) + ".jpg");
        fs::copy_file(fs::path(M3PRINT_SOURCE_DIR) / "samples" / "sample-photo.jpg", photo);
        args.push_back(photo.string());
    }
    ASSERT_EQ(::mkfifo((dir / "lp0").c_str(), 0600), 0);
    // The printer takes 100000 bytes, then stops reading but stays connected.
    std::atomic<std::size_t> taken{0};
    std::atomic<bool> release{false};
    std::thread printer([&] {
        const int fd = ::open((dir / "lp0").c_str(), O_RDONLY);
        if (fd < 0) return;
        char buffer[4096];
        while (taken < 100000) {
            const ssize_t n = ::read(fd, buffer, std::min<std::size_t>(sizeof buffer, 100000 - taken));
            if (n <= 0) break;
            taken += static_cast<std::size_t>(n);
        }
        while (!release) std::this_thread::sleep_for(10ms);
        ::close(fd);
    });
    ::setenv("M3_PRNMON", M3_PRNMON, 1);
    ::setenv("M3_DISPLAY", "headless", 1);
    ipctest::PeerProcess job(M3PRINT_PROGRAM, args, false);  // its input and output reach prnmon too
    ASSERT_EQ(job.read_line(), "ready");
    EXPECT_TRUE(shows(job, "document", "photo-1.jpg"));
    EXPECT_TRUE(shows(job, "message", "Load paper. (U7A)\\r\\n"));
    // The stream reaches the printer and stalls there while paper is out.
    for (int i = 0; i < 1200 && taken < 100000; ++i) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(taken, 100000u);
    job.send_line("click 1004");
    EXPECT_TRUE(shows(job, "message", "Please wait a moment.\\r\\nPrinting.."));
    auto fields = state(job);
    EXPECT_EQ(fields["button"], "&Cancel Printing");
    EXPECT_EQ(fields["button_enabled"], "1");
    job.send_line("click 1003");
    EXPECT_EQ(job.read_line(), "closed");
    EXPECT_EQ(job.wait(), 1);  // the job failed: cancelled, not delivered
    release = true;
    printer.join();
}

}  // namespace

// 50 JPEG jobs (4000 x 3000 photos, postcard) submitted at once by five clients to one
// printer of m3-printer-app on a loopback port. Reported: jobs per minute from the first
// submission to the last completion, the server's peak resident memory (VmHWM), and
// whether every job completed, each with its own stream at the device, in submission
// order.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "picture_io.h"
#include "server_fixture.h"

namespace fs = std::filesystem;
using printerapp_test::Server;

namespace {

// Each iteration starts its own server, writes one synthetic photo, lets the client threads submit
// it concurrently, then walks the collected job ids in ascending order to check completion and
// timing. The threads share only the id list, guarded by a mutex and read without it once they are
// joined.
constexpr int kClients = 5;
constexpr int kJobsPerClient = 10;

// Returns the kernel's high-water mark in KiB; stol skips the padding and stops at the unit.
// Without a VmHWM line the result is -1, so the process must still be running when this is called.
long peak_rss_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

void BM_FiftyJobsFromFiveClients(benchmark::State& state) {
    for (auto _ : state) {
        std::string why;
        auto server = Server::start(why);
        if (!server) {
            state.SkipWithError(why.c_str());
            return;
        }
        const fs::path photo = server->folder() / "photo.jpg";
        bandharness::RgbPicture picture{4000, 3000, std::vector<std::uint8_t>(4000ull * 3000 * 3)};
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            // A diagonal gradient: 12000 bytes make one row, so the last byte gives 255 + 230 =
            // 485, which the cast wraps to 229.
            picture.pixels[i] = static_cast<std::uint8_t>((i % 12000) / 47 + (i / 12000) / 13);
        }
        bandharness::write_jpeg(photo, picture, 90);

        const auto started = std::chrono::steady_clock::now();
        std::mutex lock;
        std::vector<int> ids;
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                for (int j = 0; j < kJobsPerClient; ++j) {
                    const auto reply = server->print(photo, "image/jpeg", {}, "c" + std::to_string(c) + "-" + std::to_string(j));
                    // Taken only after print returns, so submissions still overlap and just the
                    // push is serialized.
                    std::lock_guard guard(lock);
                    if (reply.job_id) ids.push_back(*reply.job_id);
                }
            });
        }
        for (auto& t : clients) t.join();
        // Replies arrive in arbitrary order across threads; ascending ids stand for submission
        // order below.
        std::sort(ids.begin(), ids.end());
        int completed = 0;
        long previous = 0;
        bool in_order = true;
        for (int id : ids) {
            if (server->wait_for_job(id, std::chrono::seconds(600)) == "completed") ++completed;
            // The leading 0 keeps stol from throwing on an empty attribute; "0" + "123" still
            // parses as 123. Equal times count as in order.
            const long at = std::stol("0" + server->job_attribute(id, "time-at-completed"));
            in_order = in_order && at >= previous;
            previous = at;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::size_t streams = 0;
        for (const fs::path& f : server->delivered()) streams += fs::file_size(f) > 0 ? 1 : 0;

        state.SetIterationTime(seconds);
        state.counters["jobs"] = static_cast<double>(ids.size());
        state.counters["completed"] = completed;
        state.counters["streams"] = static_cast<double>(streams);
        state.counters["in_order"] = in_order ? 1 : 0;
        // Only completed jobs count: 50 in 120 seconds gives 25.
        state.counters["jobs_per_minute"] = completed * 60.0 / seconds;
        state.counters["server_peak_MiB"] = static_cast<double>(peak_rss_kib(server->pid())) / 1024.0;
    }
}
BENCHMARK(BM_FiftyJobsFromFiveClients)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

// The cost of refusing a hostile picture: a 572-byte progressive JPEG whose frame header
// claims 60000 x 60000 pixels (before the caps, m3print took 10.5 GB for it), the same
// claim in a baseline JPEG, and a PNG claiming 20000 x 20000. Each refusal is timed in
// this process; its peak memory is that of a child process that only reads the file
// (getrusage of the child), and of m3print and the band harness run on the file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_fixtures.h"
#include "picture_read.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Hostile {
    const char* name;
    m3test::Bytes bytes;
    bool cover;  // the reduced-scale decode for a postcard page
};

const std::vector<Hostile>& hostile_files() {
    static const std::vector<Hostile> files = {
        {"progressive_60000", m3test::progressive_jpeg_declaring(60000, 60000), false},
        {"progressive_60000_reduced", m3test::progressive_jpeg_declaring(60000, 60000), true},
        {"baseline_60000", m3test::baseline_jpeg_declaring(60000, 60000), false},
        {"png_20000", m3test::png_declaring(20000, 20000), false},
    };
    return files;
}

picture::ReadOptions options_for(const Hostile& h) {
    picture::ReadOptions options;
    if (h.cover)
        options.cover = picture::ReadOptions::Size{1217, 1784};
    return options;
}

double megabytes(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

// Peak resident memory of a child that does nothing but refuse the picture.
long refusal_peak_kib(const Hostile& h) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const auto read = picture::decode_picture(h.bytes, options_for(h));
        ::_exit(read ? 1 : 0);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void BM_Refusal(benchmark::State& state, std::size_t index) {
    const Hostile& h = hostile_files()[index];
    const picture::ReadOptions options = options_for(h);
    for (auto _ : state) {
        auto read = picture::decode_picture(h.bytes, options);
        if (read)
            state.SkipWithError("the hostile picture was decoded");
        benchmark::DoNotOptimize(read);
    }
    state.counters["peak_MB"] = megabytes(refusal_peak_kib(h));
}

// A whole program on the file: its exit status must be 1 (refused), its peak is its own.
void BM_ToolRefusal(benchmark::State& state, std::vector<std::string> args) {
    const fs::path file =
        fs::temp_directory_path() / ("picture-bench-" + std::to_string(::getpid()) + ".jpg");
    m3test::write_bytes(file, hostile_files()[0].bytes);
    for (std::string& a : args) {
        if (a == "FILE")
            a = file.string();
    }
    long peak = 0;
    for (auto _ : state) {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int status = 0;
        struct rusage usage {};
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
            ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 1) {
            state.SkipWithError("the tool did not refuse the file");
        }
        posix_spawn_file_actions_destroy(&actions);
        peak = std::max(peak, usage.ru_maxrss);
    }
    state.counters["peak_MB"] = megabytes(peak);
    std::error_code ec;
    fs::remove(file, ec);
}

const int registered = [] {
    for (std::size_t i = 0; i < hostile_files().size(); ++i) {
        benchmark::RegisterBenchmark((std::string("Refusal/") + hostile_files()[i].name).c_str(),
                                     BM_Refusal, i)
            ->Unit(benchmark::kMicrosecond);
    }
    const std::string out = (fs::temp_directory_path() / "picture-bench-never.prn").string();
    benchmark::RegisterBenchmark(
        "ToolRefusal/m3print_auto", BM_ToolRefusal,
        std::vector<std::string>{M3PRINT_PROGRAM, "--root", M3_ROOT_IMAGE, "--orientation", "auto",
                                 "--output", out, "FILE"})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        "ToolRefusal/m3print_portrait", BM_ToolRefusal,
        std::vector<std::string>{M3PRINT_PROGRAM, "--root", M3_ROOT_IMAGE, "--orientation",
                                 "portrait", "--output", out, "FILE"})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        "ToolRefusal/m3bandharness", BM_ToolRefusal,
        std::vector<std::string>{M3BANDHARNESS_PROGRAM, "FILE", out, "--root", M3_ROOT_IMAGE})
        ->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();

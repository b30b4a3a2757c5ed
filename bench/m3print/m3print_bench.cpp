// Whole-process time and peak memory of m3print printing a 4000 x 3000 JPEG on a
// postcard at 300 dpi, and a job of ten such photos; as the anchor, ImageMagick's
// convert making the same printable image (decode, resize to the printable area,
// YCbCr 4:2:2 TIFF). Each run is a child process measured with wait4. And the peak
// memory of jobs of 1, 10 and 100 pages of a small photo, which must not grow with the
// number of pages.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_write.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The printable area of a borderless postcard at 300 dpi.
constexpr const char* kPrintableArea = "1217x1784";

const fs::path& work_dir() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("m3print-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        picture::RgbImage photo = picture::blank_image(4000, 3000);
        for (int y = 0; y < photo.height; ++y) {
            for (int x = 0; x < photo.width; ++x) {
                std::uint8_t* p = photo.pixels.data() + (static_cast<std::size_t>(y) * photo.width + x) * 3;
                p[0] = static_cast<std::uint8_t>(x * 255 / photo.width);
                p[1] = static_cast<std::uint8_t>(y * 255 / photo.height);
                p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013));
            }
        }
        if (!picture::write_jpeg(d / "photo.jpg", photo, 90)) std::abort();
        picture::RgbImage small{400, 300, std::vector<std::uint8_t>(400u * 300u * 3u)};
        for (std::size_t i = 0; i < small.pixels.size(); ++i) small.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
        if (!picture::write_jpeg(d / "small.jpg", small, 90)) std::abort();
        return d;
    }();
    return dir;
}

struct ChildRun {
    double seconds = 0;
    long peak_kib = 0;
    bool ok = false;
};

ChildRun run_child(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // fork, not posix_spawn: a child that shares the benchmark's memory until exec would
    // report the benchmark's own peak (it made a 36 MB picture) as its own.
    const auto start = std::chrono::steady_clock::now();
    ChildRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid > 0) {
        int status = 0;
        struct rusage usage {};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.peak_kib = usage.ru_maxrss;
        }
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

void measure(benchmark::State& state, const std::vector<std::string>& args) {
    long peak = 0;
    for (auto _ : state) {
        const ChildRun run = run_child(args);
        if (!run.ok) {
            state.SkipWithError((args[0] + " failed").c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peak_kib);
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

std::vector<std::string> m3print_args(int photos) {
    std::vector<std::string> args = {M3PRINT_PROGRAM, "--root", M3PRINT_ROOT, "--paper", "43", "--quality", "300",
                                     "--borderless", "--output", (work_dir() / "job.prn").string()};
    for (int i = 0; i < photos; ++i) args.push_back((work_dir() / "photo.jpg").string());
    return args;
}

void BM_M3PrintPostcard(benchmark::State& state) { measure(state, m3print_args(1)); }

// Pages of a small photo: the stream goes to the file as it is made, so the peak stays
// that of one page whatever the number of pages.
void BM_M3PrintPages(benchmark::State& state) {
    std::vector<std::string> args = {M3PRINT_PROGRAM, "--root", M3PRINT_ROOT, "--output",
                                     (work_dir() / "pages.prn").string()};
    for (int i = 0; i < state.range(0); ++i) args.push_back((work_dir() / "small.jpg").string());
    measure(state, args);
    std::error_code ec;
    state.counters["stream_MiB"] = static_cast<double>(fs::file_size(work_dir() / "pages.prn", ec)) / 1048576.0;
}
void BM_M3PrintTenPhotos(benchmark::State& state) { measure(state, m3print_args(10)); }

// The anchor: the same printable image made by ImageMagick.
void BM_ConvertPostcard(benchmark::State& state) {
    measure(state, {"convert", (work_dir() / "photo.jpg").string(), "-resize", std::string(kPrintableArea) + "!",
                    "-colorspace", "YCbCr", "-sampling-factor", "4:2:2", "-compress", "None",
                    (work_dir() / "anchor.tiff").string()});
}

}  // namespace

BENCHMARK(BM_M3PrintPostcard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_M3PrintTenPhotos)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_M3PrintPages)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConvertPostcard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(work_dir(), ec);
    return 0;
}

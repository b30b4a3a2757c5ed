// Whole-process time and peak memory of m3print printing a 4000 x 3000 JPEG on a
// postcard at 300 dpi, and a job of ten such photos; as anchors, ImageMagick's convert
// making the same printable image (decode, fill the printable area and crop, YCbCr
// 4:2:2) and libvips' vipsthumbnail (shrink-on-load, fill and crop). Each run is a child
// process measured with wait4. And the peak memory of jobs of 1, 10 and 100 pages of a
// small photo, which must not grow with the number of pages.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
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
    int exit_status = -1;  // -1: did not exit normally
};

// Children are started by a launcher forked when the benchmark starts, while it is
// small: a child's peak resident size (ru_maxrss) includes the memory of the process it
// was forked from, until it execs, and the benchmark itself grows (it makes a 36 MB
// picture). The launcher reads an argument list from a pipe, runs it, and writes back
// the result.
class Launcher {
public:
    static Launcher& get() {
        static Launcher l;
        return l;
    }

    ChildRun run(const std::vector<std::string>& args) {
        ChildRun result;
        std::string message;
        for (const std::string& a : args) message.append(a).push_back('\0');
        const std::uint32_t size = static_cast<std::uint32_t>(message.size());
        if (!write_all(to_, &size, sizeof size) || !write_all(to_, message.data(), size) ||
            !read_all(from_, &result, sizeof result)) {
            result.exit_status = -1;
        }
        return result;
    }

private:
    Launcher() {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) std::abort();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            serve(down[0], up[1]);
            ::_exit(0);
        }
        ::close(down[0]);
        ::close(up[1]);
        to_ = down[1];
        from_ = up[0];
    }

    static bool write_all(int fd, const void* data, std::size_t n) {
        const char* p = static_cast<const char*>(data);
        while (n > 0) {
            const ssize_t k = ::write(fd, p, n);
            if (k <= 0) return false;
            p += k, n -= static_cast<std::size_t>(k);
        }
        return true;
    }
    static bool read_all(int fd, void* data, std::size_t n) {
        char* p = static_cast<char*>(data);
        while (n > 0) {
            const ssize_t k = ::read(fd, p, n);
            if (k <= 0) return false;
            p += k, n -= static_cast<std::size_t>(k);
        }
        return true;
    }

    [[noreturn]] static void serve(int in, int out) {
        for (;;) {
            std::uint32_t size = 0;
            if (!read_all(in, &size, sizeof size)) ::_exit(0);
            std::string message(size, '\0');
            if (!read_all(in, message.data(), size)) ::_exit(0);
            std::vector<char*> argv;
            for (std::size_t i = 0; i < message.size(); i += std::strlen(&message[i]) + 1) argv.push_back(&message[i]);
            argv.push_back(nullptr);
            ChildRun run;
            const auto start = std::chrono::steady_clock::now();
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
                    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    run.peak_kib = usage.ru_maxrss;
                }
            }
            run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!write_all(out, &run, sizeof run)) ::_exit(0);
        }
    }

    int to_ = -1, from_ = -1;
};

ChildRun run_child(const std::vector<std::string>& args) { return Launcher::get().run(args); }

// `tolerated`: an exit status besides 0 that still means the work was done.
void measure(benchmark::State& state, const std::vector<std::string>& args, int tolerated = 0) {
    long peak = 0;
    for (auto _ : state) {
        const ChildRun run = run_child(args);
        if (run.exit_status != 0 && run.exit_status != tolerated) {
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

// The anchors. ImageMagick fills the printable area (^), crops the middle and writes
// planar YCbCr 4:2:2: its TIFF writer keeps 4:4:4 whatever -sampling-factor says
// (tiffinfo: "YCbCr Subsampling: 1, 1"), its raw YUV writer subsamples, which the size
// of the file shows (rows of an even number of samples, as ours). That writer ends with
// exit status 1 even when it has written the whole image; the size is checked instead.
void BM_ConvertPostcard(benchmark::State& state) {
    const fs::path out = work_dir() / "anchor.yuv";
    measure(state, {"convert", (work_dir() / "photo.jpg").string(), "-resize", std::string(kPrintableArea) + "^",
                    "-gravity", "center", "-extent", kPrintableArea, "-colorspace", "YCbCr", "-sampling-factor",
                    "4:2:2", "yuv:" + out.string()},
            1);
    std::error_code ec;
    const auto expected = std::uintmax_t{1218} * 1784 + 2 * std::uintmax_t{609} * 1784;
    if (fs::file_size(out, ec) != expected) state.SkipWithError("convert did not write 1217 x 1784 YCbCr 4:2:2");
}

// vipsthumbnail: shrink-on-load of the JPEG, fill and crop the middle; it writes RGB (it
// has no YCbCr output), to a raw PPM so no encoder is timed.
void vips_thumbnail(benchmark::State& state, int photos) {
    std::vector<std::string> args = {"vipsthumbnail", "--size", kPrintableArea, "--smartcrop", "centre", "-o",
                                     (work_dir() / "%s_vips.ppm").string()};
    for (int i = 0; i < photos; ++i) {
        const fs::path copy = work_dir() / ("photo" + std::to_string(i) + ".jpg");
        std::error_code ec;
        if (!fs::exists(copy)) fs::copy_file(work_dir() / "photo.jpg", copy, ec);
        args.push_back(copy.string());
    }
    measure(state, args);
}
void BM_VipsThumbnailPostcard(benchmark::State& state) { vips_thumbnail(state, 1); }
void BM_VipsThumbnailTenPhotos(benchmark::State& state) { vips_thumbnail(state, 10); }

// ImageMagick on ten photos, one process after another (given all ten at once it holds
// them all: 24 s and 684 MiB). The peak is the largest of them.
void BM_ConvertTenPhotos(benchmark::State& state) {
    const std::string script =
        "for i in 0 1 2 3 4 5 6 7 8 9; do convert \"$0\" -resize 1217x1784^ -gravity center -extent 1217x1784 "
        "-colorspace YCbCr -sampling-factor 4:2:2 yuv:\"$1$i.yuv\"; done; exit 0";
    const fs::path out = work_dir() / "anchor10_";
    measure(state, {"sh", "-c", script, (work_dir() / "photo.jpg").string(), out.string()});
    const auto expected = std::uintmax_t{1218} * 1784 + 2 * std::uintmax_t{609} * 1784;
    for (int i = 0; i < 10; ++i) {
        std::error_code ec;
        if (fs::file_size(out.string() + std::to_string(i) + ".yuv", ec) != expected) {
            state.SkipWithError("convert did not write ten 1217 x 1784 YCbCr 4:2:2 images");
        }
    }
}

}  // namespace

BENCHMARK(BM_M3PrintPostcard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_M3PrintTenPhotos)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_M3PrintPages)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConvertPostcard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ConvertTenPhotos)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VipsThumbnailPostcard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VipsThumbnailTenPhotos)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    (void)Launcher::get();  // while the benchmark is small
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(work_dir(), ec);
    return 0;
}

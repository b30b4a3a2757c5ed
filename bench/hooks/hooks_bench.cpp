// The cost of the driver's drawing measures: m3print's test page printed through the
// print runner and the built driver on a postcard at 300 dpi, in quality mode
// (PriorMode 1: every measure) and in speed mode (PriorMode 0: the engine draws all
// but gradients), next to a blank page whose time is everything but the drawing (page
// set-up, banding, the command library's conversion). The drawing's cost in each mode
// is the page's time minus the blank page's.
//
// With --crops DIR it first writes DIR/test-page-quality.png and DIR/test-page-speed.png:
// the same crop of the test page's bands as the driver drew them in each mode.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_write.h"
#include "platform/printrun/print_root.h"
#include "printrun/print_session.h"
#include "tools/m3print/test_page.h"

namespace {

using m3test::PrintRoot;

constexpr const char* kSpeedMode = "PriorMode = binary:00";

struct Job {
    PrintRoot root;
    m3::DriverDevmode devmode = m3test::postcard_devmode();
    printrun::Document document;

    Job(bool measures, bool blank) : root(true, measures ? std::string() : std::string(kSpeedMode)) {
        EngSize page{0, 0};
        {
            auto session = printrun::PrintSession::open(PrintRoot::kPrinter, devmode);
            if (!session) std::abort();
            page = EngSize{(*session)->caps().HorzRes, (*session)->caps().VertRes};
        }
        document.title = u"test page";
        document.pages.push_back(blank ? printrun::Page{} : m3print::make_test_page(page));
        if (blank) {
            document.pages[0].ops.push_back(
                printrun::FillRect{{0, 0, page.cx, page.cy}, printrun::SolidBrush{0xFFFFFF}});
        }
    }

    void print(printrun::SessionOptions options = {}) {
        auto printed = printrun::print_document(PrintRoot::kPrinter, devmode, document, std::move(options));
        if (!printed) {
            std::fprintf(stderr, "%s\n", printed.message().c_str());
            std::abort();
        }
    }
};

void BM_Page(benchmark::State& state, bool measures, bool blank) {
    Job job(measures, blank);
    for (auto _ : state) job.print();
}

BENCHMARK_CAPTURE(BM_Page, blank_page, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Page, test_page_quality_mode, true, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Page, test_page_speed_mode, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();

// The crop: the double-byte character's foot, the patterns and the line fan's ends.
int write_crops(const std::filesystem::path& dir) {
    for (const bool measures : {true, false}) {
        Job job(measures, false);
        m3test::BandCapture bands;
        printrun::SessionOptions options;
        options.band_observer = [&bands](int p, EngPoint origin, const SURFOBJ& band) { bands.take(p, origin, band); };
        job.print(std::move(options));
        const int w = 1218, h = 1784;  // the postcard's printable page at 300 dpi
        const EngRect crop{w * 30 / 100, h * 40 / 100, w * 80 / 100, h * 56 / 100};
        picture::RgbImage image = picture::blank_image(crop.right - crop.left, crop.bottom - crop.top, 0xFF);
        for (int y = crop.top; y < crop.bottom; ++y) {
            for (int x = crop.left; x < crop.right; ++x) {
                const std::uint32_t c = bands.pixel(0, x, y).value_or(0xFFFFFF);
                std::uint8_t* p = image.at(x - crop.left, y - crop.top);
                p[0] = static_cast<std::uint8_t>(c);
                p[1] = static_cast<std::uint8_t>(c >> 8);
                p[2] = static_cast<std::uint8_t>(c >> 16);
            }
        }
        const auto file = dir / (measures ? "test-page-quality.png" : "test-page-speed.png");
        if (auto written = picture::write_png(file, image); !written) {
            std::fprintf(stderr, "%s\n", written.message().c_str());
            return 1;
        }
        std::printf("wrote %s\n", file.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crops") == 0 && i + 1 < argc) {
            if (write_crops(argv[++i]) != 0) return 1;
            continue;
        }
        rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Colour processing on a photo-sized page (2480 x 3508, A4 at 300 dpi), in megapixels a
// second, with LittleCMS transforming the same pixels through a 20-point 3-D table (the
// size of our look-up grid) as the anchor, and a whole full-mode page: translation,
// colour processing with local tone, edge enhancement.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/image_proc_param.h"
#include "common/image_settings.h"
#include "common/shot_info.h"
#include "imageproc/color/block_window.h"
#include "imageproc/color/color_processing.h"
#include "imageproc/color/noise_reduction.h"
#include "imageproc/color/tables/color_tables.h"
#include "imageproc/edge_level.h"
#include "imageproc/operations.h"
#include "imageproc/ycc.h"

namespace {

using namespace m3;
using namespace m3::imageproc;

constexpr int kWidth = 2480, kHeight = 3508;
constexpr double kPixels = double(kWidth) * kHeight;

// A photo-like page: a sky gradient, a dark foreground, a warm disc, fine noise.
struct Page {
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> ycc;

    Page() : rgb(std::size_t(kWidth) * kHeight * 3), ycc(std::size_t(kWidth) * kHeight * 2) {
        unsigned seed = 12345;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 28) - 8;
                double r, g, b;
                if (y < kHeight / 2) {
                    const double t = double(y) / (kHeight / 2);
                    r = 90 + 100 * t, g = 140 + 70 * t, b = 230 - 20 * t;
                } else {
                    const double t = double(y - kHeight / 2) / (kHeight / 2);
                    r = 60 - 40 * t + 30 * std::sin(x * 0.01), g = 90 - 50 * t + 20 * std::sin(x * 0.013), b = 40 - 20 * t;
                }
                const double dx = x - kWidth * 0.6, dy = y - kHeight * 0.45;
                if (dx * dx + dy * dy < 400.0 * 400.0) r = 225, g = 170, b = 140;
                std::uint8_t* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
                p[0] = ycc::clamp_sample(int(r) + noise);
                p[1] = ycc::clamp_sample(int(g) + noise);
                p[2] = ycc::clamp_sample(int(b) + noise);
            }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; x += 2) {
                const std::uint8_t* a = &rgb[(std::size_t(y) * kWidth + x) * 3];
                const std::uint8_t* b = a + 3;
                std::uint8_t* o = &ycc[(std::size_t(y) * kWidth + x) * 2];
                o[0] = std::uint8_t(ycc::luma(a[0], a[1], a[2]));
                o[1] = std::uint8_t(ycc::chroma_blue(a[0], a[1], a[2]));
                o[2] = std::uint8_t(ycc::luma(b[0], b[1], b[2]));
                o[3] = std::uint8_t(ycc::chroma_red(a[0], a[1], a[2]));
            }
    }
};

const Page& page() {
    static const Page p;
    return p;
}

void report(benchmark::State& state) {
    state.counters["Mpix/s"] = benchmark::Counter(kPixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

ImageProcParam page_param(std::uint8_t* buffer, std::size_t bytes) {
    ImageProcParam p{};
    p.Source = buffer;
    p.Destination = buffer;
    p.Capacity = std::uint32_t(bytes);
    p.RowLength = kWidth;
    p.Width = kWidth;
    p.Rows = p.TotalRows = kHeight;
    p.ReferenceWidth = kWidth;
    p.RegionWidth = kWidth;
    p.RegionHeight = kHeight;
    p.Flags = kFirstBlock | kLastBlock;
    return p;
}

// In place, as the print path runs it; the page is restored between runs, untimed.
void run_color(benchmark::State& state, std::uint8_t mode, ImageSettings settings) {
    std::vector<std::uint8_t> work(page().ycc.size());
    ShotInfo shot{};
    ImageProcParam p = page_param(work.data(), work.size());
    p.ColorMode = mode;
    p.ShotInfo = &shot;
    p.ImageSettings = &settings;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), page().ycc.data(), work.size());
        state.ResumeTiming();
        benchmark::DoNotOptimize(color::process_color(p));
        benchmark::ClobberMemory();
    }
    report(state);
}

void BM_LookupPath(benchmark::State& state) {
    ImageSettings s{};
    s.IP_VividTone = 1;
    run_color(state, 0, s);
}

void BM_DirectPathBrightnessContrast(benchmark::State& state) {
    ImageSettings s{};
    s.IP_Brightness = 30;
    s.IP_Contrast = 40;
    run_color(state, 1, s);
}

// Vivid tone 2 always corrects local tone (vivid tone 1 does only for portraits and
// flash pictures, which this page is not).
ImageSettings full_mode_settings() {
    ImageSettings s{};
    s.IP_VividTone = 2;
    s.IP_White = 1;
    s.IP_Edge = 2;
    return s;
}

void BM_FullModeWithLocalTone(benchmark::State& state) { run_color(state, 1, full_mode_settings()); }

// The whole page as the command library converts it, in place in the page buffer: RGB
// to YCbCr 4:2:2, full-mode colour processing with local tone, edge enhancement level 2.
void BM_FullModePage(benchmark::State& state) {
    std::vector<std::uint8_t> work(page().rgb.size());
    std::vector<std::uint8_t> line(std::size_t(kWidth) * 2);
    ShotInfo shot{};
    ImageSettings settings = full_mode_settings();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), page().rgb.data(), work.size());
        state.ResumeTiming();
        ImageProcParam p = page_param(work.data(), work.size());
        p.SourceFormat = kFormatRgb;
        p.DestinationFormat = kFormatYcc422;
        if (translate_format(p) != IMGPROC_OK) state.SkipWithError("translation failed");
        p = page_param(work.data(), work.size());
        p.ColorMode = 1;  // full mode
        p.ShotInfo = &shot;
        p.ImageSettings = &settings;
        if (color::process_color(p) != IMGPROC_OK) state.SkipWithError("colour processing failed");
        p = page_param(work.data(), work.size());
        p.SourceFormat = p.DestinationFormat = kFormatYcc422;
        p.LineBufferA = line.data();
        if (enhance_edges(p) != IMGPROC_OK) state.SkipWithError("edge enhancement failed");
        benchmark::ClobberMemory();
    }
    report(state);
}

void BM_NoiseReduction(benchmark::State& state) {
    std::vector<std::uint8_t> work = page().ycc;
    const color::YccImage image{work.data(), std::size_t(kWidth) * 2, kWidth, kWidth / 2, kHeight};
    for (auto _ : state) {
        color::apply_noise_reduction(image, {0, 0, kWidth, kHeight}, false);
        benchmark::ClobberMemory();
    }
    report(state);
}

// LittleCMS through a device link whose only stage is a 20-point RGB table, as our
// look-up grid, so every pixel is interpolated (tetrahedrally, LittleCMS's way for RGB).
// The node values are a smooth colour correction; the time does not depend on them.
void BM_LittleCms20PointLink(benchmark::State& state) {
    constexpr int kNodes = 20;
    std::vector<cmsUInt16Number> table(std::size_t(kNodes) * kNodes * kNodes * 3);
    for (int r = 0; r < kNodes; ++r)
        for (int g = 0; g < kNodes; ++g)
            for (int b = 0; b < kNodes; ++b) {
                const double c[3] = {r / 19.0, g / 19.0, b / 19.0};
                for (int k = 0; k < 3; ++k) {
                    const double v = std::clamp(std::pow(c[k], 0.9) * 1.05 - 0.1 * c[(k + 1) % 3] * c[k], 0.0, 1.0);
                    table[((std::size_t(r) * kNodes + g) * kNodes + b) * 3 + k] = cmsUInt16Number(v * 65535.0 + 0.5);
                }
            }
    cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(link, 4.3);
    cmsSetDeviceClass(link, cmsSigLinkClass);
    cmsSetColorSpace(link, cmsSigRgbData);
    cmsSetPCS(link, cmsSigRgbData);
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 3, 3);
    cmsPipelineInsertStage(pipe, cmsAT_BEGIN, cmsStageAllocCLut16bit(nullptr, kNodes, 3, 3, table.data()));
    cmsWriteTag(link, cmsSigAToB0Tag, pipe);
    cmsPipelineFree(pipe);
    cmsHTRANSFORM xform = cmsCreateTransform(link, TYPE_RGB_8, nullptr, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    if (!xform) {
        state.SkipWithError("LittleCMS refused the device link");
        cmsCloseProfile(link);
        return;
    }
    std::vector<std::uint8_t> out(page().rgb.size());
    for (auto _ : state) {
        cmsDoTransform(xform, page().rgb.data(), out.data(), cmsUInt32Number(kPixels));
        benchmark::ClobberMemory();
    }
    report(state);
    cmsDeleteTransform(xform);
    cmsCloseProfile(link);
}

BENCHMARK(BM_LookupPath)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LittleCms20PointLink)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DirectPathBrightnessContrast)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_FullModeWithLocalTone)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_FullModePage)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_NoiseReduction)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

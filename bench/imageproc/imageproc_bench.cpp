// Single-threaded speed of the page kernels, in megapixels per second, on a photo-like
// A4 page at 300 dpi (2480 x 3508) and a 1200 x 1800 photo. Each kernel sits next to
// its anchor so the ratio can be read off one run.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <turbojpeg.h>
#include <vips/vips.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/image_proc_param.h"
#include "common/resize_records.h"
#include "imageproc/edge_level.h"
#include "imageproc/operations.h"

namespace {

using namespace m3;

struct Size {
    std::uint32_t w, h;
    double megapixels() const { return double(w) * h / 1e6; }
};
constexpr Size kPage{2480, 3508};
constexpr Size kPhoto{1200, 1800};
const Size& size_of(int index) { return index == 0 ? kPage : kPhoto; }

// Smooth colour fields with fine texture, like a photograph: no long flat runs, no
// random noise that defeats every cache line.
std::vector<std::uint8_t> photo_rgb(Size s, int bytes_per_pixel = 3) {
    std::vector<std::uint8_t> v(std::size_t{s.w} * s.h * bytes_per_pixel);
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < s.h; ++y) {
        for (std::uint32_t x = 0; x < s.w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 29) - 4;
            const double fx = double(x) / s.w, fy = double(y) / s.h;
            std::uint8_t* p = &v[(std::size_t{y} * s.w + x) * bytes_per_pixel];
            p[0] = std::uint8_t(std::clamp(int(128 + 100 * std::sin(6 * fx + 2 * fy)) + grain, 0, 255));
            p[1] = std::uint8_t(std::clamp(int(128 + 90 * std::cos(5 * fy - 3 * fx)) + grain, 0, 255));
            p[2] = std::uint8_t(std::clamp(int(110 + 80 * std::sin(9 * fx * fy)) + grain, 0, 255));
            if (bytes_per_pixel == 4) p[3] = 0xFF;
        }
    }
    return v;
}

void count_pixels(benchmark::State& state, double megapixels) {
    state.counters["Mpix/s"] =
        benchmark::Counter(double(state.iterations()) * megapixels, benchmark::Counter::kIsRate);
}

ImageProcParam block(Size s, std::uint8_t from, std::uint8_t to, std::uint8_t* buffer, std::size_t bytes) {
    ImageProcParam p{};
    p.Source = buffer;
    p.Destination = buffer;
    p.Capacity = static_cast<std::uint32_t>(bytes);
    p.RowLength = static_cast<std::int32_t>(s.w);
    p.Width = s.w;
    p.Rows = p.TotalRows = s.h;
    p.SourceFormat = from;
    p.DestinationFormat = to;
    p.Flags = kFirstBlock | kLastBlock;
    return p;
}

// --- Anchors -----------------------------------------------------------------------

void BM_Anchor_MemcpyPage(benchmark::State& state) {
    const Size s = size_of(int(state.range(0)));
    const std::vector<std::uint8_t> src = photo_rgb(s);
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    count_pixels(state, s.megapixels());
}

void BM_Anchor_TurboRgbToYuv422(benchmark::State& state) {
    const Size s = size_of(int(state.range(0)));
    const std::vector<std::uint8_t> src = photo_rgb(s);
    tjhandle tj = tjInitCompress();
    std::vector<std::uint8_t> dst(tjBufSizeYUV2(int(s.w), 1, int(s.h), TJSAMP_422));
    for (auto _ : state) {
        if (tjEncodeYUV3(tj, src.data(), int(s.w), 0, int(s.h), TJPF_RGB, dst.data(), 1, TJSAMP_422, 0) != 0) {
            state.SkipWithError("tjEncodeYUV3 failed");
            break;
        }
        benchmark::DoNotOptimize(dst.data());
    }
    tjDestroy(tj);
    count_pixels(state, s.megapixels());
}

// pixman's bilinear scaling of 32-bit pixels (its fast path) to the same output size.
void pixman_scale(benchmark::State& state, Size from, Size to, bool box = false) {
    std::vector<std::uint32_t> src(std::size_t{from.w} * from.h), dst(std::size_t{to.w} * to.h);
    const std::vector<std::uint8_t> rgba = photo_rgb(from, 4);
    std::memcpy(src.data(), rgba.data(), rgba.size());
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, int(from.w), int(from.h), src.data(), int(from.w * 4));
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, int(to.w), int(to.h), dst.data(), int(to.w * 4));
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(from.w) / to.w),
                                pixman_double_to_fixed(double(from.h) / to.h));
    pixman_image_set_transform(s, &t);
    pixman_fixed_t* params = nullptr;
    if (box) {
        // The separable convolution with box kernels: an area average, as ours.
        int n = 0;
        params = pixman_filter_create_separable_convolution(
            &n, pixman_double_to_fixed(double(from.w) / to.w), pixman_double_to_fixed(double(from.h) / to.h),
            PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 0, 0);
        pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    } else {
        pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, int(to.w), int(to.h));
        benchmark::DoNotOptimize(dst.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    free(params);
    count_pixels(state, to.megapixels());
}

// libvips with one worker thread and its operation cache off, each run from memory to
// memory.
bool vips_ready() {
    static const bool ready = [] {
        if (VIPS_INIT("bench_imageproc") != 0) return false;
        vips_concurrency_set(1);
        vips_cache_set_max(0);
        return true;
    }();
    return ready;
}

template <typename Operation>
void vips_run(benchmark::State& state, const std::vector<std::uint8_t>& pixels, Size s, int bands, double out_megapixels,
              Operation operation) {
    if (!vips_ready()) {
        state.SkipWithError("libvips did not start");
        return;
    }
    for (auto _ : state) {
        VipsImage* in = vips_image_new_from_memory(pixels.data(), pixels.size(), int(s.w), int(s.h), bands,
                                                   VIPS_FORMAT_UCHAR);
        VipsImage* out = nullptr;
        VipsImage* memory = vips_image_new_memory();
        if (in == nullptr || operation(in, &out) != 0 || vips_image_write(out, memory) != 0) {
            state.SkipWithError(vips_error_buffer());
        }
        benchmark::DoNotOptimize(memory);
        g_object_unref(memory);
        if (out != nullptr) g_object_unref(out);
        if (in != nullptr) g_object_unref(in);
    }
    count_pixels(state, out_megapixels);
}

// A 3 x 3 integer convolution of the luminance plane (the samples the edge filter
// moves): the cross of a sharpening kernel, scale 4.
void BM_Anchor_VipsConv3x3(benchmark::State& state) {
    const Size s = size_of(int(state.range(0)));
    const std::vector<std::uint8_t> rgb = photo_rgb(s);
    std::vector<std::uint8_t> luma(std::size_t{s.w} * s.h);
    for (std::size_t i = 0; i < luma.size(); ++i) luma[i] = rgb[3 * i + 1];
    if (!vips_ready()) {
        state.SkipWithError("libvips did not start");
        return;
    }
    VipsImage* mask = vips_image_new_matrixv(3, 3, 0.0, -1.0, 0.0, -1.0, 8.0, -1.0, 0.0, -1.0, 0.0);
    vips_image_set_double(mask, "scale", 4.0);
    vips_run(state, luma, s, 1, s.megapixels(), [mask](VipsImage* in, VipsImage** out) {
        return vips_conv(in, out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
    });
    g_object_unref(mask);
}

// vips_reduce to the box benchmark's sizes, RGB, with its linear kernel (a triangle as
// wide as the shrink, its nearest to an area average).
void BM_Anchor_VipsReducePageTo1200x1700(benchmark::State& state) {
    const Size to{1200, 1700};
    const std::vector<std::uint8_t> rgb = photo_rgb(kPage);
    const double hshrink = double(kPage.w) / to.w, vshrink = double(kPage.h) / to.h;
    vips_run(state, rgb, kPage, 3, to.megapixels(), [=](VipsImage* in, VipsImage** out) {
        return vips_reduce(in, out, hshrink, vshrink, "kernel", VIPS_KERNEL_LINEAR, nullptr);
    });
}

void BM_Anchor_PixmanBoxPageTo1200x1700(benchmark::State& state) { pixman_scale(state, kPage, Size{1200, 1700}, true); }

void BM_Anchor_PixmanBilinearPageToPhoto(benchmark::State& state) { pixman_scale(state, kPage, kPhoto); }
void BM_Anchor_PixmanBilinearPhotoToPage(benchmark::State& state) { pixman_scale(state, kPhoto, kPage); }

// --- Kernels -----------------------------------------------------------------------

// In place over the page buffer, as the print path runs it. Running again over the
// converted bytes costs the same: the arithmetic does not depend on the values.
void BM_RgbToYcc422InPlace(benchmark::State& state) {
    const Size s = size_of(int(state.range(0)));
    std::vector<std::uint8_t> buffer = photo_rgb(s);
    for (auto _ : state) {
        ImageProcParam p = block(s, kFormatRgb, kFormatYcc422, buffer.data(), buffer.size());
        if (imageproc::translate_format(p) != IMGPROC_OK) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    count_pixels(state, s.megapixels());
}

void BM_Ycc422ToRgbInPlace(benchmark::State& state) {
    const Size s = size_of(int(state.range(0)));
    std::vector<std::uint8_t> buffer = photo_rgb(s);
    ImageProcParam forward = block(s, kFormatRgb, kFormatYcc422, buffer.data(), buffer.size());
    (void)imageproc::translate_format(forward);
    std::vector<std::uint8_t> ycc(buffer.begin(), buffer.begin() + forward.OutputBytes);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.data(), ycc.data(), ycc.size());
        state.ResumeTiming();
        ImageProcParam p = block(s, kFormatYcc422, kFormatRgb, buffer.data(), buffer.size());
        if (imageproc::translate_format(p) != IMGPROC_OK) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    count_pixels(state, s.megapixels());
}

void scale_rgb(benchmark::State& state, Size from, Size to) {
    const std::vector<std::uint8_t> src = photo_rgb(from);
    ResizeSource rs{};
    rs.Rows = src.data();
    rs.RowLength = rs.Width = from.w;
    rs.RowCount = rs.TotalRows = from.h;
    rs.Format = kFormatRgb;
    rs.Flags = kFirstBlock;
    ResizeTarget rt{};
    rt.OutRowLength = rt.Width = to.w;
    rt.Height = to.h;
    rt.Format = kFormatRgb;
    (void)imageproc::plan_resize(rs, rt);
    std::vector<std::uint8_t> out(rt.OutputBytes);
    rt.Output = out.data();
    for (auto _ : state) {
        if (imageproc::resize(rs, rt) != IMGPROC_OK) state.SkipWithError("resize failed");
        benchmark::DoNotOptimize(out.data());
    }
    count_pixels(state, to.megapixels());
}

// Page to photo and photo to page both fall to bilinear interpolation (the page is not
// below half the photo's height); box averaging needs both sides below half, so it is
// measured on the page to 1200 x 1700, the nearest size that selects it.
void BM_BilinearPageToPhoto(benchmark::State& state) { scale_rgb(state, kPage, kPhoto); }
void BM_BilinearPhotoToPage(benchmark::State& state) { scale_rgb(state, kPhoto, kPage); }
void BM_BoxPageToPhoto1200x1700(benchmark::State& state) { scale_rgb(state, kPage, Size{1200, 1700}); }
void BM_Anchor_PixmanBilinearPageTo1200x1700(benchmark::State& state) { pixman_scale(state, kPage, Size{1200, 1700}); }

void BM_EdgeLevel2InPlace(benchmark::State& state) {
    const Size s = size_of(int(state.range(0)));
    std::vector<std::uint8_t> buffer = photo_rgb(s);
    ImageProcParam forward = block(s, kFormatRgb, kFormatYcc422, buffer.data(), buffer.size());
    (void)imageproc::translate_format(forward);
    std::vector<std::uint8_t> line(std::size_t{s.w} * 2);
    imageproc::latch_edge_level(2);
    for (auto _ : state) {
        ImageProcParam p = block(s, kFormatYcc422, kFormatYcc422, buffer.data(), buffer.size());
        p.LineBufferA = line.data();
        if (imageproc::enhance_edges(p) != IMGPROC_OK) state.SkipWithError("edge filter failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    count_pixels(state, s.megapixels());
}

}  // namespace

// Argument 0: the 2480 x 3508 page; 1: the 1200 x 1800 photo.
BENCHMARK(BM_Anchor_MemcpyPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_TurboRgbToYuv422)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbToYcc422InPlace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ycc422ToRgbInPlace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_PixmanBilinearPageToPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearPageToPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_PixmanBilinearPhotoToPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearPhotoToPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_PixmanBilinearPageTo1200x1700)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_PixmanBoxPageTo1200x1700)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_VipsReducePageTo1200x1700)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BoxPageToPhoto1200x1700)->Unit(benchmark::kMillisecond);
// libvips computes in a worker thread of its own, and the edge filter may use several:
// the CPU time of the whole process.
BENCHMARK(BM_Anchor_VipsConv3x3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_EdgeLevel2InPlace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();

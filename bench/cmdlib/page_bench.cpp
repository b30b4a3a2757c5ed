// One page from bands to delivered image data, as the graphics driver drives the
// command library: SetPageInfo, CacheBandData per band, ConvertPageData, GetImageData.
// Reports the time per page and the memory the page takes: the heap bytes live at the
// page's peak beyond what was live before it (operator new counted, the image library's
// allocations included), next to the page buffer and converted image the page needs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/cmdlib/counting_allocator.h"
#include "cmdlib/command_library.h"
#include "host/modules.h"
#include "host/paths.h"

namespace {

using m3::cmd::CommandLibrary;
using m3::cmd::Result;

// Rounds up to a multiple of 16 for sizes from zero up: 1217 gives 1232, 1784 gives 1792, and 1232
// stays 1232.
int round16(int v) { return (v + 15) / 16 * 16; }

struct PageCase {
    int rendered_w, rendered_h;  // as rendered
    int image_w, image_h;        // printer image, as the caller gives it
    std::int16_t orientation;
    bool scaled;
};

// Photo-like bands: smooth gradients with texture, the way the driver's surface holds them.
std::vector<std::vector<std::uint8_t>> make_bands(const PageCase& c, int& band_w, int& band_h) {
    const int w16 = round16(c.rendered_w);
    const int h16 = round16(c.rendered_h);
    std::vector<std::vector<std::uint8_t>> bands;
    if (c.orientation == 2) {
        // The result is a multiple of 16 that is 8 or 16 columns more than half the page, so two
        // bands always cover it. For a 1784 wide page w16 is 1792 and the band 912.
        band_w = (w16 / 2 + 16) / 16 * 16;
        band_h = h16;
        // Landscape bands run from the right edge to the left. With w16 1792 they start at 880 and
        // then at -32, so the last one hangs over the left edge and gx is negative in its first
        // columns.
        for (int left = w16 - band_w;; left -= band_w) {
            std::vector<std::uint8_t> b(std::size_t(band_w) * band_h * 3);
            for (int y = 0; y < band_h; ++y) {
                for (int x = 0; x < band_w; ++x) {
                    const int gx = left + x;
                    std::uint8_t* p = &b[(std::size_t(y) * band_w + x) * 3];
                    // Blue and green style ramps wrap at 256 through the cast, which gives the
                    // surface sharp steps besides the smooth slope; the masked term adds the fine
                    // texture.
                    p[0] = static_cast<std::uint8_t>(gx / 7 + ((gx * y) & 15));
                    p[1] = static_cast<std::uint8_t>(y / 9 + (gx & 31));
                    p[2] = static_cast<std::uint8_t>(200 - y / 20);
                }
            }
            bands.push_back(std::move(b));
            if (left <= 0) break;
        }
    } else {
        band_w = w16;
        // h16 is a multiple of 16, so the half is exact and the loop makes two bands from top to
        // bottom, such as 896 rows each for 1792.
        band_h = h16 / 2;
        for (int top = 0; top < h16; top += band_h) {
            std::vector<std::uint8_t> b(std::size_t(band_w) * band_h * 3);
            for (int y = 0; y < band_h; ++y) {
                for (int x = 0; x < band_w; ++x) {
                    const int gy = top + y;
                    std::uint8_t* p = &b[(std::size_t(y) * band_w + x) * 3];
                    p[0] = static_cast<std::uint8_t>(x / 7 + ((x * gy) & 15));
                    p[1] = static_cast<std::uint8_t>(gy / 9 + (x & 31));
                    p[2] = static_cast<std::uint8_t>(200 - gy / 20);
                }
            }
            bands.push_back(std::move(b));
        }
    }
    return bands;
}

// Builds the record used both for the job and for each page; fields not set here stay zero.
m3::JobPageInfo page_record(const PageCase& c) {
    m3::JobPageInfo r{};
    r.SpecVersion = 0x401;
    r.MediaType = 258;
    r.XResolution = r.YResolution = 300;
    r.Orientation = c.orientation;
    r.PaperSize = c.scaled ? 9 : 43;
    r.OutputPaperSize = 43;
    r.Copies = 1;
    r.PrintQuality = -4;
    r.Color = 2;
    r.AspectRatio = c.scaled ? 1 : 0;
    r.SourceArea = {c.rendered_w, c.rendered_h};
    r.SourceArea16 = {round16(c.rendered_w), round16(c.rendered_h)};
    r.DeviceExtent = r.SourceArea16;
    r.ImageSize = {c.image_w, c.image_h};
    r.ImageSize16 = {round16(c.image_w), round16(c.image_h)};
    // Covering the printer image, its proportions kept.
    const bool by_height = c.image_w * 1000 / c.rendered_w < c.image_h * 1000 / c.rendered_h;
    // The larger of the two scales wins, so the picture fills the image and may run past it in the
    // other direction. For 2516 x 3544 onto 1217 x 1784 the scales are 483 and 503 thousandths, so
    // the height decides and the result is 1266 x 1784. When the sizes are equal it is the image
    // size itself.
    r.FittedSize = by_height ? m3::SizePair{c.rendered_w * c.image_h / c.rendered_h, c.image_h}
                             : m3::SizePair{c.image_w, c.rendered_h * c.image_w / c.rendered_w};
    return r;
}

void BM_Page(benchmark::State& state, PageCase c) {
    host::set_root_directory(M3_BENCH_ROOT_IMAGE);
    CommandLibrary library(host::own_module());
    const m3::JobPageInfo job = page_record(c);
    (void)library.set_job_info(&job, nullptr, nullptr);
    // The root directory has to be set before this, since the module is looked for in the root
    // image.
    library.adopt_image_library(host::load_module(u"M3KVCA.DLL"));
    if (library.image_library() == nullptr) {
        state.SkipWithError("M3KVCA.DLL not found in the root image");
        return;
    }
    int band_w = 0;
    int band_h = 0;
    // The bands and the output buffer are allocated before the loop, so they belong to the
    // baseline and not to the page's peak.
    const auto bands = make_bands(c, band_w, band_h);
    const m3::JobPageInfo page = page_record(c);
    std::vector<std::uint8_t> out(std::size_t(page.ImageSize16.Width) * page.ImageSize16.Height * 2 + 1);
    const m3::ShotInfo shot{};
    const m3::ImageSettings settings{};

    std::size_t peak_over = 0;
    for (auto _ : state) {
        // Both readings come before set_page_info, so whatever the library allocates from there on
        // counts towards this page, while what it already holds does not.
        const std::size_t before = bench::live_bytes();
        bench::reset_peak();
        bool ok = library.set_page_info(&page, &shot, &settings) == Result::Ok;
        for (const auto& bits : bands) {
            m3::BandInfo band{};
            band.Width = band_w;
            band.Height = band_h;
            band.Stride = band_w * 3;
            band.Bits = bits.data();
            // After the first failure the remaining calls are skipped through the short circuit,
            // and the page is reported as failed below.
            ok = ok && library.cache_band_data(&band) == Result::Ok;
        }
        ok = ok && library.convert_page_data() == Result::Ok;
        std::uint32_t length = 0;
        ok = ok && library.get_image_data(out.data(), &length) == Result::Ok;
        benchmark::DoNotOptimize(out.data());
        // Runs on failure too, and before the next baseline is read. Freeing does not lower the
        // recorded peak, so it can still be read afterwards.
        library.free_buffer();
        if (!ok || length == 0) {
            state.SkipWithError("the page failed");
            return;
        }
        peak_over = std::max(peak_over, bench::peak_bytes() - before);
    }
    const double w = page.ImageSize.Width;
    const double h = page.ImageSize.Height;
    // Three bytes a pixel for the page buffer and two for the converted image, whose width is made
    // even. For 1217 x 1784 that is 6513384 + 4345824 bytes, about 10.86 MB.
    const double page_and_image = w * h * 3 + (w + (int(w) & 1)) * h * 2;
    state.counters["peak_MB"] = peak_over / 1e6;
    state.counters["page+image_MB"] = page_and_image / 1e6;
    // Worked out in floating point, so a peak below the estimate shows as a negative number.
    state.counters["beyond_KB"] = (double(peak_over) - page_and_image) / 1e3;
    state.counters["pixels/s"] = benchmark::Counter(w * h, benchmark::Counter::kIsIterationInvariantRate);
}

// The model's borderless postcard (1217 x 1784) and A4 (2516 x 3544) at 300 dpi.
BENCHMARK_CAPTURE(BM_Page, PostcardPortrait, PageCase{1217, 1784, 1217, 1784, 1, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Page, PostcardLandscape, PageCase{1784, 1217, 1784, 1217, 2, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Page, A4Portrait, PageCase{2516, 3544, 2516, 3544, 1, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Page, A4Landscape, PageCase{3544, 2516, 3544, 2516, 2, false})->Unit(benchmark::kMillisecond);
// In the scaled cases the bands keep the A4 size while the image is postcard sized, so the pixel
// rate, counted on the image, is not that of the input.
BENCHMARK_CAPTURE(BM_Page, A4OnPostcardPortrait, PageCase{2516, 3544, 1217, 1784, 1, true})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Page, A4OnPostcardLandscape, PageCase{3544, 2516, 1784, 1217, 2, true})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

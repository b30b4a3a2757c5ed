// DoConvertBand (the kernel the processor allows) on an A4 page at 300 dpi (2480 x 3508) in bands of 256 rows, next to a
// plain per-pixel loop over the same curves and matrices and to memcpy of the page; and
// the JBIG encoding of the planes alongside. Two pages: the sample photo enlarged to the
// page (photo content) and fine random noise (every pixel a new colour).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "bandconv/band_convert.h"
#include "bandconv/ink_tables.h"
#include "picture_read.h"

extern "C" std::int32_t CMPJDLL(bandconv::CodecRecord* record);

namespace {

constexpr std::int32_t kWidth = 2480, kHeight = 3508, kBandRows = 256;
constexpr std::size_t kStride = 3 * kWidth;

enum class Content { Photo, Noise };

// The page as B, G, R rows.
const std::vector<std::uint8_t>& page(Content content) {
    static std::vector<std::uint8_t> pages[2];
    std::vector<std::uint8_t>& p = pages[static_cast<int>(content)];
    if (!p.empty()) return p;
    p.resize(kStride * kHeight);
    if (content == Content::Noise) {
        std::mt19937 random(5);
        for (auto& b : p) b = static_cast<std::uint8_t>(random());
        return p;
    }
    auto photo = picture::read_picture(M3_BENCH_SAMPLE_PHOTO);
    if (!photo) throw std::runtime_error(photo.message());
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* s = photo->at(x * photo->width / kWidth, y * photo->height / kHeight);
            std::uint8_t* d = p.data() + static_cast<std::size_t>(y) * kStride + 3 * static_cast<std::size_t>(x);
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
        }
    return p;
}

// Takes the rows and drops them: the conversion alone.
std::int32_t no_codec(bandconv::CodecRecord*) { return bandconv::kCodecFinished; }

std::unique_ptr<bandconv::BandProc> state_for(bandconv::CodecEntry codec) {
    auto state = std::make_unique<bandconv::BandProc>();
    for (int ink = 0; ink < 4; ++ink)
        std::memcpy(state->curves[static_cast<std::size_t>(ink)].data(), bandconv::ink_curves()[static_cast<std::size_t>(ink)], 256);
    state->codec = codec;
    return state;
}

void convert_page(bandconv::BandProc& state, Content content) {
    if (!state.output.start(kWidth, kHeight, false)) throw std::runtime_error("no page");
    state.page_width = kWidth;
    state.page_height = kHeight;
    state.rows_done = 0;
    const std::uint8_t* pixels = page(content).data();
    for (std::int32_t y = 0; y < kHeight; y += kBandRows) {
        const std::int32_t rows = std::min(kBandRows, kHeight - y);
        bandconv::convert_band(state, kStride, kWidth, rows, 0, y, pixels + static_cast<std::size_t>(y) * kStride);
    }
}

void set_rate(benchmark::State& s) {
    s.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * static_cast<double>(s.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
}

void BM_DoConvertBand(benchmark::State& s) {
    const Content content = static_cast<Content>(s.range(0));
    page(content);
    auto state = state_for(no_codec);
    for (auto _ : s) {
        convert_page(*state, content);
        benchmark::ClobberMemory();
    }
    set_rate(s);
}

// Each kernel in turn: 0 scalar with its colour cache, 1 AVX2, 2 AVX-512 VBMI.
void BM_DoConvertBandKernel(benchmark::State& s) {
    const Content content = static_cast<Content>(s.range(0));
    page(content);
    auto state = state_for(no_codec);
    state->kernel = static_cast<bandconv::RowKernel>(s.range(1));
    for (auto _ : s) {
        convert_page(*state, content);
        benchmark::ClobberMemory();
    }
    set_rate(s);
}

void BM_DoConvertBandWithJbig(benchmark::State& s) {
    const Content content = static_cast<Content>(s.range(0));
    page(content);
    auto state = state_for(CMPJDLL);
    for (auto _ : s) {
        convert_page(*state, content);
        benchmark::ClobberMemory();
    }
    set_rate(s);
}

// The rule written the plain way: every pixel computes its inks and looks its four
// thresholds up with a modulo, and sets its bits one by one.
void BM_NaivePerPixel(benchmark::State& s) {
    const Content content = static_cast<Content>(s.range(0));
    const std::uint8_t* pixels = page(content).data();
    const auto& curves = bandconv::ink_curves();
    const auto& matrices = bandconv::ink_matrices();
    const std::size_t row_bytes = (kWidth + 7) / 8;
    std::vector<std::uint8_t> planes(4 * row_bytes * kBandRows);
    for (auto _ : s) {
        for (std::int32_t y0 = 0; y0 < kHeight; y0 += kBandRows) {
            const std::int32_t rows = std::min(kBandRows, kHeight - y0);
            std::fill(planes.begin(), planes.end(), 0);
            for (std::int32_t y = 0; y < rows; ++y) {
                const std::uint8_t* row = pixels + static_cast<std::size_t>(y0 + y) * kStride;
                for (std::int32_t x = 0; x < kWidth; ++x) {
                    const std::uint8_t* p = row + 3 * x;
                    const int cy = 255 - p[2], mg = 255 - p[1], ye = 255 - p[0];
                    const int k = std::min({cy, mg, ye});
                    const int value[4] = {curves[0][cy - k], curves[1][mg - k], curves[2][ye - k], curves[3][k]};
                    for (int ink = 0; ink < 4; ++ink)
                        if (matrices[static_cast<std::size_t>(ink)][((y0 + y) % 96) * 96 + x % 96] < value[ink])
                            planes[(static_cast<std::size_t>(ink) * kBandRows + static_cast<std::size_t>(y)) * row_bytes + x / 8] |=
                                static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
            benchmark::DoNotOptimize(planes.data());
        }
        benchmark::ClobberMemory();
    }
    set_rate(s);
}

void BM_MemcpyPage(benchmark::State& s) {
    const std::vector<std::uint8_t>& from = page(Content::Photo);
    std::vector<std::uint8_t> to(from.size());
    for (auto _ : s) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    set_rate(s);
}

BENCHMARK(BM_DoConvertBand)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoConvertBandKernel)->ArgNames({"noise", "kernel"})->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaivePerPixel)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoConvertBandWithJbig)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

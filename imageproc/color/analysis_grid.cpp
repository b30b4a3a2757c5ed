/*
 * Reduces a picture to a grid of 13 by 10 cells and summarises the brightness and chroma of each.
 * analyse_grid lets sample_axis place the samples along both axes, average_sample take the mean
 * under each one, and shorten limit strong chroma for a second mean. Pixels are stored as pairs
 * sharing one cb and one cr, so steps and origins are kept even. A picture too small for the grid
 * leaves its cells unsampled.
 */
#include "imageproc/color/analysis_grid.h"

#include "imageproc/color/tables/color_tables.h"
#include "imageproc/parallel_rows.h"

namespace m3::imageproc::color {
namespace {

constexpr int kLongSide = 13;
constexpr int kShortSide = 10;
constexpr int kSamplesPerCell = 8;

// How one axis is sampled: `count` samples a cell, `step` pixels (or rows) apart, the
// whole grid starting at `origin` so it sits in the middle of the picture.
struct AxisSampling {
    int step = 0;
    int count = 0;
    int origin = 0;
};

AxisSampling sample_axis(int length, int cells) {
    AxisSampling a;
    // 1300 pixels over 13 cells give 1300 / 104 = 12, so the grid covers 1248 pixels and starts at
    // 26.
    a.step = (length / (cells * kSamplesPerCell)) & ~1;
    a.count = kSamplesPerCell;
    // Short axes keep the smallest even step and take fewer samples: 100 pixels over 13 cells give
    // 3 a cell. Below two pixels a cell the count is 0 and no cell gets a sample.
    if (a.step == 0) {
        a.step = 2;
        a.count = length / (cells * 2);
    }
    const int covered = cells * a.count * a.step;
    a.origin = ((length - covered) / 2) & ~1;
    if (a.origin < 0) a.origin = 0;
    return a;
}

struct Sample {
    int y, cb, cr;
};

// Mean of the pairs a sample covers: `step` pixels wide (whole pairs), `rows` rows high.
Sample average_sample(const YccImage& image, int x, int y, int step, int rows) {
    long long sum_y = 0, sum_cb = 0, sum_cr = 0;
    int pairs = 0;
    for (int r = y; r < y + rows && r < image.rows; ++r) {
        const std::uint8_t* row = image.row(r);
        for (int px = x & ~1; px < x + step && px / 2 < image.pairs; px += 2) {
            // A pair takes four bytes, y cb y cr, so the pair at pixel 6 starts at byte 12. It
            // adds two y values but one of each chroma, hence the different divisors below.
            const std::uint8_t* p = row + px * 2;
            sum_y += p[0] + p[2];
            sum_cb += p[1];
            sum_cr += p[3];
            ++pairs;
        }
    }
    // A sample wholly outside the picture counts as mid grey, which also avoids dividing by zero.
    if (pairs == 0) return {128, 128, 128};
    return {static_cast<int>(sum_y / (2 * pairs)), static_cast<int>(sum_cb / pairs), static_cast<int>(sum_cr / pairs)};
}

// Shortens a chroma vector of squared length g >= 77 to about sqrt(76): the table holds
// 16 sqrt(i), so sqrt(19456 / g) / 16 = sqrt(76 / g).
void shorten(int& cb, int& cr) {
    const int g = cb * cb + cr * cr;
    if (g < kLongChroma) return;
    // For (30, 40), g is 2500 and the index 7; an entry of 42 then gives (4, 6). Since g is at
    // least 77 here, the index stays at or below 252.
    const int t = tables::kSqrt[19456 / g];
    cb = cb * t / 256;
    cr = cr * t / 256;
}

}  // namespace

AnalysisGrid analyse_grid(const YccImage& image) {
    AnalysisGrid grid;
    // A square picture counts as tall and gets 10 columns and 13 rows.
    const bool wide = image.width > image.rows;
    grid.columns = wide ? kLongSide : kShortSide;
    grid.rows = wide ? kShortSide : kLongSide;
    grid.cells.resize(static_cast<std::size_t>(grid.columns * grid.rows));

    const AxisSampling across = sample_axis(image.width, grid.columns);
    const AxisSampling down = sample_axis(image.rows, grid.rows);

    // Each cell is summarised from its own samples by one worker: rows of cells in bands.
    const auto cell_rows = static_cast<std::uint32_t>(grid.rows);
    for_each_band(cell_rows, band_count(cell_rows, 1), [&](std::uint32_t first, std::uint32_t end, int) {
        // Each call writes only the cells of its own rows, so the workers need no lock. Here cr is
        // the cell's row; a sample's chroma is crr.
        for (int cr = static_cast<int>(first); cr < static_cast<int>(end); ++cr) {
            for (int cc = 0; cc < grid.columns; ++cc) {
                CellStats& cell = grid.cells[static_cast<std::size_t>(cr * grid.columns + cc)];
                long long sum_y = 0, sum_cb = 0, sum_cr = 0, sum_short_cb = 0, sum_short_cr = 0;
                int n = 0, dark = 0, bright = 0;
                for (int sy = 0; sy < down.count; ++sy) {
                    // Samples are numbered through the whole axis, not per cell: with origin 20,
                    // step 12 and 8 samples a cell, sample 3 of cell row 2 is at 20 + 19 * 12 =
                    // 248.
                    const int y = down.origin + (cr * down.count + sy) * down.step;
                    for (int sx = 0; sx < across.count; ++sx) {
                        const int x = across.origin + (cc * across.count + sx) * across.step;
                        const Sample s = average_sample(image, x, y, across.step, down.step);
                        int cb = s.cb - 128, crr = s.cr - 128;
                        // The first sample sets both extremes, so the cell's defaults never
                        // compete; on a tie the earlier sample stays.
                        if (n == 0 || s.y < cell.dark_y) cell.dark_y = s.y, cell.dark_cb = cb, cell.dark_cr = crr;
                        if (n == 0 || s.y > cell.bright_y) cell.bright_y = s.y, cell.bright_cb = cb, cell.bright_cr = crr;
                        sum_y += s.y;
                        sum_cb += cb;
                        sum_cr += crr;
                        // Changes cb and crr in place, so it must follow the extremes and plain
                        // sums, which need the full chroma.
                        shorten(cb, crr);
                        sum_short_cb += cb;
                        sum_short_cr += crr;
                        dark += s.y < kDarkBelow;
                        bright += s.y > kBrightAbove;
                        ++n;
                    }
                }
                if (n == 0) continue;  // keeps the neutral defaults
                cell.sampled = true;
                cell.mean_y = static_cast<int>(sum_y / n);
                cell.mean_cb = static_cast<int>(sum_cb / n);
                cell.mean_cr = static_cast<int>(sum_cr / n);
                cell.short_cb = static_cast<int>(sum_short_cb / n);
                cell.short_cr = static_cast<int>(sum_short_cr / n);
                // More than three quarters of the samples must be dark: of 64, at least 49. The
                // bright test works alike.
                if (3 * n < 4 * dark)
                    cell.cell_class = CellClass::kDark;
                else if (3 * n < 4 * bright)
                    cell.cell_class = CellClass::kBright;
            }
        }
    });
    return grid;
}

}  // namespace m3::imageproc::color

#include "cmdlib/band_cache.h"

#include <algorithm>
#include <cstring>

#include "cmdlib/band_turn.h"
#include "cmdlib/image_library.h"
#include "common/driver_devmode.h"

namespace m3::cmd {
namespace {

constexpr std::size_t kPixelBytes = 3;
constexpr std::int64_t kMaxResizeSide = 0xFFFF;  // the resizer's 16.16 positions hold no more
// Source rows of a landscape band turned and resized together: only these few rows
// exist at a time besides the page buffer.
constexpr std::uint64_t kTurnedRowsPerStep = 16;

std::int64_t clamp64(std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::max(lo, std::min(v, hi)); }

// One band and the page it goes into.
struct Placement {
    PageState& state;
    const JobPageInfo& page;
    BandPixels band;
    std::uint32_t flags;  // the band flags with this band counted, before it is placed
    std::uint8_t format;  // pixel order of the bands
    host::ModuleHandle image_library;

    std::int32_t width() const { return state.width; }
    std::size_t row_bytes() const { return state.row_length; }
    std::size_t capacity() const { return static_cast<std::size_t>(state.height) * state.row_length; }
    bool first() const { return (flags & kFirstBand) != 0; }
    bool complete() const { return (flags & kPageComplete) != 0; }
    bool full() const { return state.fill >= capacity(); }
    std::uint8_t* page_row(std::int64_t r) const { return state.page.bytes().data() + r * row_bytes(); }
    // Rows still free below the appended part, and above the part stacked from the end.
    std::int64_t rows_below() const {
        return static_cast<std::int64_t>((capacity() - state.write_position) / row_bytes());
    }
    std::int64_t rows_above() const { return static_cast<std::int64_t>((capacity() - state.fill) / row_bytes()); }
    void append(std::int64_t rows) {
        state.write_position += static_cast<std::size_t>(rows) * row_bytes();
        state.fill = state.write_position;
    }
    void stack(std::int64_t rows) { state.fill += static_cast<std::size_t>(rows) * row_bytes(); }
};

// The rows of a portrait band that belong to the page: the band that completes it
// loses the rows the rounding to 16 added below the page.
std::int64_t portrait_rows(const Placement& p) {
    std::int64_t take = p.band.height;
    if (p.complete()) {
        take = std::int64_t{p.page.SourceArea.Height} - p.state.rows_received + p.band.height;
    }
    return clamp64(take, 0, p.band.height);
}

Result place_portrait(Placement& p) {
    if (p.band.width < p.width()) {
        return Result::BadArgument;
    }
    const std::int64_t take = portrait_rows(p);
    if (p.full()) {
        return Result::BufferFull;
    }
    const std::int64_t rows = std::min(take, p.rows_below());
    const std::size_t band_stride = static_cast<std::size_t>(p.band.width) * kPixelBytes;
    std::uint8_t* out = p.page_row(0) + p.state.write_position;
    for (std::int64_t i = 0; i < rows; ++i) {
        std::memcpy(out + i * p.row_bytes(), p.band.bits + i * band_stride, p.row_bytes());
    }
    p.append(rows);
    return Result::Ok;
}

// The turned pixel where a page row starts: the rows the rounding to 16 added at the
// bottom of the rendered page are the first turned pixels.
std::int32_t first_page_pixel(const Placement& p) {
    return p.band.height > p.width() ? p.band.height - p.width() : 0;
}

Result place_landscape(Placement& p) {
    if (p.band.height < p.width()) {
        return Result::BadArgument;
    }
    const std::int64_t band_rows = p.band.width;
    std::int64_t skip = 0;
    std::int64_t take = band_rows;
    if (p.complete()) {
        // The part of the last strip beyond the left edge of the page.
        skip = p.state.rows_received - p.page.SourceArea.Height;
        take = band_rows - skip;
    } else if (p.first()) {
        // The columns the rounding to 16 added at the right edge of the page.
        take = std::int64_t{p.page.SourceArea.Height} - p.page.SourceArea16.Height + band_rows;
        p.state.rows_received = take;
    }
    skip = clamp64(skip, 0, band_rows);
    take = clamp64(take, 0, band_rows - skip);
    if (p.full()) {
        return Result::BufferFull;
    }
    // The block ends where the placed part begins and loses its first rows if too tall.
    const std::int64_t rows = std::min(take, p.rows_above());
    const std::int64_t first_turned = skip + (take - rows);
    turn_rows(p.band, static_cast<std::int32_t>(first_turned), static_cast<std::int32_t>(rows),
              first_page_pixel(p), p.width(), p.page_row(p.rows_above() - rows), p.row_bytes());
    p.stack(rows);
    return Result::Ok;
}

// The one band of a page on the other platform family.
Result place_whole_page(Placement& p) {
    const std::int64_t height = p.state.height;
    if (p.full()) {
        return Result::BufferFull;
    }
    if (p.page.Orientation != kLandscape) {
        if (p.band.width < p.width()) {
            return Result::BadArgument;
        }
        const std::int64_t rows = std::min<std::int64_t>(height, p.band.height);
        const std::size_t band_stride = static_cast<std::size_t>(p.band.width) * kPixelBytes;
        for (std::int64_t i = 0; i < rows; ++i) {
            std::memcpy(p.page_row(i), p.band.bits + i * band_stride, p.row_bytes());
        }
    } else {
        if (p.band.width < height || p.band.height < p.width()) {
            return Result::BadArgument;
        }
        turn_rows(p.band, static_cast<std::int32_t>(p.band.width - height), static_cast<std::int32_t>(height),
                  first_page_pixel(p), p.width(), p.page_row(0), p.row_bytes());
    }
    p.state.write_position = p.capacity();
    p.state.fill = p.capacity();
    return Result::Ok;
}

// What the resizer makes of a band and where its columns go in the page.
struct Scaling {
    ResizeEntries entries;
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
    std::uint32_t target_width = 0;
    std::uint32_t target_height = 0;
    std::int64_t page_x = 0;       // page column of the first copied resized column
    std::uint32_t start_x = 0;     // first resized column copied
    std::uint32_t span_x = 0;      // resized columns copied
    std::int64_t vertical_offset = 0;  // first band only: rows left white (> 0) or dropped (< 0)
};

Result prepare_scaling(Placement& p, Scaling& s) {
    s.entries = find_resize_entries(p.image_library);
    if (!s.entries.complete()) {
        return Result::NoImageLibrary;
    }
    const bool keep_aspect = p.page.AspectRatio != 0;
    const std::int64_t sw = p.page.SourceArea.Width;
    const std::int64_t sh = p.page.SourceArea.Height;
    const std::int64_t tw = keep_aspect ? p.page.FittedSize.Width : p.width();
    const std::int64_t th = keep_aspect ? p.page.FittedSize.Height : p.state.height;
    for (std::int64_t side : {sw, sh, tw, th}) {
        if (side <= 0 || side > kMaxResizeSide) {
            return Result::BadArgument;
        }
    }
    s.source_width = static_cast<std::uint32_t>(sw);
    s.source_height = static_cast<std::uint32_t>(sh);
    s.target_width = static_cast<std::uint32_t>(tw);
    s.target_height = static_cast<std::uint32_t>(th);
    // Centred: a resized image wider than the page is cropped by the same amount on
    // both sides.
    const std::int64_t offset_x = keep_aspect ? (p.width() - tw) / 2 : 0;
    if (offset_x >= 0) {
        s.page_x = offset_x;
        s.start_x = 0;
        s.span_x = static_cast<std::uint32_t>(std::min<std::int64_t>(tw, p.width() - offset_x));
    } else {
        s.page_x = 0;
        s.start_x = static_cast<std::uint32_t>(-offset_x);
        s.span_x = static_cast<std::uint32_t>(clamp64(tw + 2 * offset_x, 0, p.width()));
    }
    s.vertical_offset = keep_aspect && p.first() ? (std::int64_t{p.state.height} - th) / 2 : 0;
    if (!p.state.line_buffer.exists()) {
        const auto bytes = buffer_size(sw, 2 * kPixelBytes);
        if (!bytes || !p.state.line_buffer.allocate(*bytes, 0)) {
            return Result::NoMemory;
        }
    }
    return Result::Ok;
}

ResizeSource resize_source(const Placement& p, const Scaling& s) {
    ResizeSource source{};
    source.CarryLine = p.state.line_buffer.bytes().data();
    source.Width = s.source_width;
    source.RowLength = s.source_width;
    source.TotalRows = s.source_height;
    source.Format = p.format;
    source.Flags = static_cast<std::uint8_t>(p.flags);
    return source;
}

ResizeTarget resize_target(const Placement& p, const Scaling& s) {
    ResizeTarget target{};
    target.OutRowLength = s.target_width;
    target.Width = s.target_width;
    target.Height = s.target_height;
    target.Format = p.format;
    return target;
}

// Resized rows [first, first + count) of the band go straight to `out`, one page row
// apart, with their columns placed by `s`.
void aim_output(const Placement& p, const Scaling& s, ResizeTarget& target, std::uint32_t first, std::uint32_t count,
                std::uint8_t* out) {
    const std::uint32_t y0 = std::max(first, target.RowsDone);
    const std::uint32_t ahead = y0 < first + count ? y0 - first : 0;
    target.Output = out + std::size_t{ahead} * p.row_bytes() + static_cast<std::size_t>(s.page_x) * kPixelBytes;
    target.OutRowLength = static_cast<std::uint32_t>(p.width());
    target.StartX = s.start_x;
    target.SpanX = s.span_x;
    target.StartY = first;
    target.SpanY = count;
}

Result scale_portrait(Placement& p) {
    Scaling s;
    if (const Result r = prepare_scaling(p, s); r != Result::Ok) {
        return r;
    }
    if (p.band.width < static_cast<std::int64_t>(s.source_width)) {
        return Result::BadArgument;
    }
    if (p.full()) {
        return Result::BufferFull;
    }
    const std::int64_t band_rows = portrait_rows(p);
    if (band_rows == 0) {
        return Result::Ok;
    }
    // The band rows are read where they lie: the resizer takes the first source-width
    // pixels of rows a band width apart.
    ResizeSource source = resize_source(p, s);
    source.Rows = p.band.bits;
    source.RowLength = static_cast<std::uint32_t>(p.band.width);
    source.RowCount = static_cast<std::uint32_t>(band_rows);
    ResizeTarget target = resize_target(p, s);
    if (s.entries.plan(&source, &target) != IMGPROC_OK) {
        return Result::BadArgument;
    }
    std::int64_t dropped = 0;
    if (s.vertical_offset > 0) {
        p.append(std::min(s.vertical_offset, p.rows_below()));
    } else {
        dropped = -s.vertical_offset;
    }
    const std::int64_t rows = clamp64(std::int64_t{target.BlockRows} - dropped, 0, p.rows_below());
    if (rows > 0) {
        aim_output(p, s, target, static_cast<std::uint32_t>(dropped), static_cast<std::uint32_t>(rows),
                   p.page_row(0) + p.state.write_position);
        if (!block_done(s.entries.produce(&source, &target))) {
            return Result::BadArgument;
        }
    }
    p.append(rows);
    return Result::Ok;
}

// Resizes the band's first `band_rows` turned rows a few at a time and writes resized
// rows [first, first + count) to `out`. The steps end where an output row's source rows
// are complete, so every output row is made from the same rows as in one pass over the
// whole band.
Result resize_turned(Placement& p, const Scaling& s, std::uint32_t band_rows, std::uint32_t planned,
                     std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
    const std::uint64_t step = (std::uint64_t{s.source_height} << 16) / s.target_height;
    // Source rows that output row y needs, counted from the band's first row.
    auto rows_for = [&](std::uint64_t y) { return (((y + 1) * step) >> 16) + 1; };
    const std::int32_t first_pixel = p.page.SourceArea16.Width - p.page.SourceArea.Width;
    const std::size_t row_bytes = std::size_t{s.source_width} * kPixelBytes;

    ResizeSource source = resize_source(p, s);
    ResizeTarget target = resize_target(p, s);
    std::uint32_t first_row = 0;
    std::uint64_t next_output = 0;
    while (first_row < band_rows && first_row < s.source_height && next_output < std::uint64_t{first} + count) {
        std::uint64_t last_output = next_output;
        while (last_output + 1 < planned && rows_for(last_output + 1) <= first_row + kTurnedRowsPerStep) {
            ++last_output;
        }
        std::uint64_t end = last_output + 1 >= planned ? band_rows : std::min<std::uint64_t>(rows_for(last_output), band_rows);
        if (end <= first_row) {
            end = std::min<std::uint64_t>(first_row + kTurnedRowsPerStep, band_rows);
        }
        const auto rows = static_cast<std::uint32_t>(end - first_row);
        if (p.state.turned_rows.size() < rows * row_bytes) {
            const auto bytes = buffer_size(rows, static_cast<std::int64_t>(row_bytes));
            if (!bytes || !p.state.turned_rows.allocate(*bytes, 0)) {
                return Result::NoMemory;
            }
        }
        std::uint8_t* turned = p.state.turned_rows.bytes().data();
        turn_rows(p.band, static_cast<std::int32_t>(first_row), static_cast<std::int32_t>(rows), first_pixel,
                  static_cast<std::int32_t>(s.source_width), turned, row_bytes);
        source.Rows = turned;
        source.FirstRow = first_row;
        source.RowCount = rows;
        if (first_row > 0) {
            source.Flags = static_cast<std::uint8_t>(p.flags & ~kFirstBand);
        }
        if (s.entries.plan(&source, &target) != IMGPROC_OK) {
            return Result::BadArgument;
        }
        aim_output(p, s, target, first, count, out);
        if (!block_done(s.entries.produce(&source, &target))) {
            return Result::BadArgument;
        }
        next_output = std::uint64_t{target.RowsDone} + target.BlockRows;
        first_row = static_cast<std::uint32_t>(end);
    }
    return Result::Ok;
}

Result scale_landscape(Placement& p) {
    Scaling s;
    if (const Result r = prepare_scaling(p, s); r != Result::Ok) {
        return r;
    }
    const SizePair source = p.page.SourceArea;
    const SizePair source16 = p.page.SourceArea16;
    if (source16.Width < source.Width || source16.Width > p.band.height) {
        return Result::BadArgument;
    }
    std::int64_t band_rows = p.band.width;
    if (p.first()) {
        band_rows -= std::int64_t{source16.Height} - source.Height;  // the rounding's columns
    }
    band_rows = clamp64(band_rows, 0, p.band.width);
    if (p.full()) {
        return Result::BufferFull;
    }
    std::int64_t dropped_at_end = 0;
    if (s.vertical_offset > 0) {
        p.stack(std::min(s.vertical_offset, p.rows_above()));
    } else {
        dropped_at_end = -s.vertical_offset;
    }
    if (band_rows == 0) {
        return Result::Ok;
    }
    // The rows the whole band yields, planned as one block.
    ResizeSource whole = resize_source(p, s);
    whole.Rows = p.band.bits;
    whole.RowCount = static_cast<std::uint32_t>(band_rows);
    ResizeTarget plan = resize_target(p, s);
    if (s.entries.plan(&whole, &plan) != IMGPROC_OK) {
        return Result::BadArgument;
    }
    const std::int64_t available = std::max<std::int64_t>(std::int64_t{plan.BlockRows} - dropped_at_end, 0);
    const std::int64_t rows = std::min(available, p.rows_above());
    const std::int64_t dropped_at_start = available - rows;
    if (rows > 0) {
        const Result r = resize_turned(p, s, static_cast<std::uint32_t>(band_rows), plan.BlockRows,
                                       static_cast<std::uint32_t>(dropped_at_start), static_cast<std::uint32_t>(rows),
                                       p.page_row(p.rows_above() - rows));
        if (r != Result::Ok) {
            return r;
        }
    }
    p.stack(rows);
    return Result::Ok;
}

bool usable_band(const BandInfo& band) {
    return band.Bits != nullptr && band.Width > 0 && band.Height > 0 &&
           buffer_size(band.Width, band.Height, kPixelBytes).has_value();
}

}  // namespace

Result cache_band(BandTarget target, const BandInfo* band) noexcept {
    PageState& state = target.state;
    if (!state.page.exists()) {
        return Result::NoJob;
    }
    if (band == nullptr || !usable_band(*band)) {
        return Result::BadArgument;
    }
    if (state.width <= 0 || state.height <= 0 || state.row_length == 0) {
        return Result::BadArgument;
    }
    state.band_tag = band->BandTag;
    state.band_mark1 = band->Mark1;
    state.band_mark2 = band->Mark2;

    const bool landscape = target.page.Orientation == kLandscape;
    state.rows_received += landscape ? band->Width : band->Height;
    if (state.rows_received >= target.page.SourceArea16.Height) {
        state.band_flags = (state.band_flags | kPageComplete) & ~kAfterFirstBand;
    }
    Placement p{state,
                target.page,
                BandPixels{band->Bits, band->Width, band->Height},
                state.band_flags,
                target.nt_platform ? kFormatRgb : kFormatBgr,
                target.image_library};
    const bool scaling = target.page.PaperSize != target.page.OutputPaperSize;
    Result result = Result::Ok;
    try {
        if (scaling) {
            result = landscape ? scale_landscape(p) : scale_portrait(p);
        } else if (!target.nt_platform) {
            result = place_whole_page(p);
        } else {
            result = landscape ? place_landscape(p) : place_portrait(p);
        }
    } catch (...) {
        result = Result::NoMemory;
    }
    if (state.band_flags & kFirstBand) {
        state.band_flags = (state.band_flags & ~kFirstBand) | kAfterFirstBand;
    }
    return result;
}

}  // namespace m3::cmd

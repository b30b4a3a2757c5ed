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

// The page's resized rows and where they go. A band is resized at its place in the
// whole page: its resized rows are sampled where one resize of the whole rendered page
// samples them, so the bands of a page join without a lost or a doubled row whatever
// the scale, and the last band fills the page to its last row.
struct Scaling {
    ResizeEntries entries;
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
    std::uint32_t target_width = 0;
    std::uint32_t target_height = 0;
    std::uint64_t row_step = 0;    // source rows from one resized row to the next, 16.16
    std::int64_t page_x = 0;       // page column of the first copied resized column
    std::uint32_t start_x = 0;     // first resized column copied
    std::uint32_t span_x = 0;      // resized columns copied
    std::int64_t page_y = 0;       // page row of resized row 0; negative: the top is cropped

    // The source row resized row y interpolates from (and the row after it).
    std::uint64_t source_row(std::uint64_t y) const { return (y * row_step) >> 16; }
    // Resized rows that start above source row k, the resizer's own count.
    std::uint32_t rows_before(std::int64_t k) const {
        if (k <= 0) {
            return 0;
        }
        const std::uint64_t rows = ((static_cast<std::uint64_t>(k) << 16) + row_step - 1) / row_step;
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, target_height));
    }
};

Result prepare_scaling(Placement& p, Scaling& s, bool landscape) {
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
    s.row_step = (static_cast<std::uint64_t>(sh) << 16) / static_cast<std::uint64_t>(th);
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
    // The offset is the margin above a portrait page and below a landscape one, whose
    // strips are stacked from the bottom.
    const std::int64_t offset_y = keep_aspect ? (std::int64_t{p.state.height} - th) / 2 : 0;
    s.page_y = landscape ? std::int64_t{p.state.height} - th - offset_y : offset_y;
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
    // Every block is planned on its own; which of its rows are made is chosen here.
    source.Flags = kFirstBlock;
    return source;
}

// Makes resized rows [y_begin, y_end) from the source rows `source` holds, each one
// at its page row; rows outside the page are not made.
Result resize_into_page(Placement& p, const Scaling& s, ResizeSource& source, std::int64_t y_begin,
                        std::int64_t y_end) {
    const std::int64_t first = std::max(y_begin, -s.page_y);
    const std::int64_t last = std::min(y_end, std::int64_t{p.state.height} - s.page_y);
    if (first >= last) {
        return Result::Ok;
    }
    ResizeTarget target{};
    target.OutRowLength = s.target_width;
    target.Width = s.target_width;
    target.Height = s.target_height;
    target.Format = p.format;
    if (s.entries.plan(&source, &target) != IMGPROC_OK) {
        return Result::BadArgument;
    }
    target.Output = p.page_row(first + s.page_y) + static_cast<std::size_t>(s.page_x) * kPixelBytes;
    target.OutRowLength = static_cast<std::uint32_t>(p.width());
    target.StartX = s.start_x;
    target.SpanX = s.span_x;
    target.StartY = static_cast<std::uint32_t>(first);
    target.SpanY = static_cast<std::uint32_t>(last - first);
    return block_done(s.entries.produce(&source, &target)) ? Result::Ok : Result::BadArgument;
}

// Bytes of the page above the row where resized row y goes (all of the page or none
// when that row lies below or above it).
std::size_t bytes_above(const Placement& p, const Scaling& s, std::int64_t y) {
    return static_cast<std::size_t>(clamp64(y + s.page_y, 0, p.state.height)) * p.row_bytes();
}

Result scale_portrait(Placement& p) {
    Scaling s;
    if (const Result r = prepare_scaling(p, s, false); r != Result::Ok) {
        return r;
    }
    if (p.band.width < static_cast<std::int64_t>(s.source_width)) {
        return Result::BadArgument;
    }
    if (p.full()) {
        return Result::BufferFull;
    }
    // Source rows [a, b): the band without the rows the rounding to 16 added.
    const std::int64_t a = p.state.rows_received - p.band.height;
    const std::int64_t b = std::min<std::int64_t>(a + portrait_rows(p), s.source_height);
    if (a < 0 || a >= b) {
        return Result::Ok;
    }
    // The band makes the resized rows whose two source rows have arrived: those that
    // start at the previous band's last row (carried over) up to those that need this
    // band's last row; the last band makes the rest of the page.
    const std::int64_t y_begin = s.rows_before(a - 1);
    const std::int64_t y_end = b >= s.source_height ? s.target_height : s.rows_before(b - 1);
    const std::size_t band_stride = static_cast<std::size_t>(p.band.width) * kPixelBytes;
    ResizeSource source = resize_source(p, s);
    source.Rows = p.band.bits;
    source.RowLength = static_cast<std::uint32_t>(p.band.width);
    source.FirstRow = static_cast<std::uint32_t>(a);
    source.RowCount = static_cast<std::uint32_t>(b - a);
    const Result r = resize_into_page(p, s, source, y_begin, y_end);
    if (r != Result::Ok) {
        return r;
    }
    std::memcpy(p.state.line_buffer.bytes().data(), p.band.bits + static_cast<std::size_t>(b - a - 1) * band_stride,
                std::size_t{s.source_width} * kPixelBytes);
    p.state.write_position = std::max(p.state.write_position, bytes_above(p, s, y_end));
    p.state.fill = p.state.write_position;
    return Result::Ok;
}

// Makes resized rows [y_begin, y_end) of a landscape strip whose turned row 0 is source
// row `origin` and which holds source rows up to `b`, a few turned rows at a time. Row
// b, if the rows need it, is the top row of the strip placed before.
Result resize_turned(Placement& p, const Scaling& s, std::int64_t origin, std::int64_t b, std::int64_t y_begin,
                     std::int64_t y_end) {
    y_begin = std::max(y_begin, -s.page_y);
    y_end = std::min(y_end, std::int64_t{p.state.height} - s.page_y);
    const bool next_row_known = b < s.source_height && p.state.next_source_index == b;
    const std::int64_t available_end = next_row_known ? b + 1 : b;
    const std::int32_t first_pixel = p.page.SourceArea16.Width - p.page.SourceArea.Width;
    const std::size_t row_bytes = std::size_t{s.source_width} * kPixelBytes;
    // Source rows that resized rows [y, end_y) read: two for every row, and every row
    // up to where the next resized row starts for the box mean.
    auto rows_end = [&](std::int64_t end_y) {
        const auto last = static_cast<std::int64_t>(s.source_row(static_cast<std::uint64_t>(end_y - 1)));
        const auto next = static_cast<std::int64_t>(s.source_row(static_cast<std::uint64_t>(end_y)));
        return std::min(available_end, std::max(last + 2, next));
    };

    ResizeSource source = resize_source(p, s);
    for (std::int64_t y = y_begin; y < y_end;) {
        const auto first_row = static_cast<std::int64_t>(s.source_row(static_cast<std::uint64_t>(y)));
        std::int64_t step_end = y + 1;
        while (step_end < y_end && rows_end(step_end + 1) - first_row <= std::int64_t{kTurnedRowsPerStep}) {
            ++step_end;
        }
        const std::int64_t end = std::max(rows_end(step_end), first_row + 1);
        const std::int64_t rows = end - first_row;
        if (p.state.turned_rows.size() < static_cast<std::size_t>(rows) * row_bytes) {
            const auto bytes = buffer_size(rows, static_cast<std::int64_t>(row_bytes));
            if (!bytes || !p.state.turned_rows.allocate(*bytes, 0)) {
                return Result::NoMemory;
            }
        }
        std::uint8_t* turned = p.state.turned_rows.bytes().data();
        const std::int64_t from_strip = std::min(end, b) - first_row;
        turn_rows(p.band, static_cast<std::int32_t>(first_row - origin), static_cast<std::int32_t>(from_strip),
                  first_pixel, static_cast<std::int32_t>(s.source_width), turned, row_bytes);
        if (end > b) {
            std::memcpy(turned + static_cast<std::size_t>(from_strip) * row_bytes,
                        p.state.next_source_row.bytes().data(), row_bytes);
        }
        source.Rows = turned;
        source.FirstRow = static_cast<std::uint32_t>(first_row);
        source.RowCount = static_cast<std::uint32_t>(rows);
        if (const Result r = resize_into_page(p, s, source, y, step_end); r != Result::Ok) {
            return r;
        }
        y = step_end;
    }
    return Result::Ok;
}

Result scale_landscape(Placement& p) {
    Scaling s;
    if (const Result r = prepare_scaling(p, s, true); r != Result::Ok) {
        return r;
    }
    const SizePair source = p.page.SourceArea;
    const SizePair source16 = p.page.SourceArea16;
    if (source16.Width < source.Width || source16.Width > p.band.height) {
        return Result::BadArgument;
    }
    if (p.full()) {
        return Result::BufferFull;
    }
    // Turned row 0 is source row `origin`; the strip holds source rows [a, b): not the
    // part past the page's left edge, nor the rounding's columns at its right edge.
    const std::int64_t origin = std::int64_t{source16.Height} - p.state.rows_received;
    const std::int64_t a = std::max<std::int64_t>(origin, 0);
    const std::int64_t b = std::min<std::int64_t>(origin + p.band.width, s.source_height);
    // The strip makes the resized rows that start in it; it has the row below its last
    // from the strip placed before.
    const std::int64_t y_begin = s.rows_before(a);
    if (a < b) {
        const std::int64_t y_end = b >= s.source_height ? s.target_height : s.rows_before(b);
        if (const Result r = resize_turned(p, s, origin, b, y_begin, y_end); r != Result::Ok) {
            return r;
        }
        if (a > 0) {
            if (!p.state.next_source_row.exists() &&
                !p.state.next_source_row.allocate(std::size_t{s.source_width} * kPixelBytes, 0)) {
                return Result::NoMemory;
            }
            turn_rows(p.band, static_cast<std::int32_t>(a - origin), 1, p.page.SourceArea16.Width - source.Width,
                      static_cast<std::int32_t>(s.source_width), p.state.next_source_row.bytes().data(),
                      std::size_t{s.source_width} * kPixelBytes);
            p.state.next_source_index = a;
        }
    }
    // Placed: from the page's end up to the strip's first resized row, the margin
    // below the picture included.
    const std::size_t placed = p.capacity() - bytes_above(p, s, y_begin);
    p.state.fill = std::max(p.state.fill, placed);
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
    const std::int64_t received_before = state.rows_received;
    state.rows_received += landscape ? band->Width : band->Height;
    if (state.rows_received >= target.page.SourceArea16.Height) {
        state.band_flags = (state.band_flags | kPageComplete) & ~kAfterFirstBand;
    }
    const bool scaling = target.page.PaperSize != target.page.OutputPaperSize;
    Placement p{state,
                target.page,
                BandPixels{band->Bits, band->Width, band->Height},
                state.band_flags,
                target.nt_platform ? kFormatRgb : kFormatBgr,
                target.image_library};
    // A band of the page still being rendered that finds the page full holds only rows
    // outside it (the rounding's below a portrait page, or those a covering picture
    // crops): it is taken with nothing to place. Only a band after the page's last one
    // is refused. (Unscaled landscape strips fill the page only with its last strip.)
    const bool nothing_to_place = target.nt_platform && (scaling || !landscape) && p.full() &&
                                  received_before < std::int64_t{target.page.SourceArea16.Height};
    Result result = Result::Ok;
    try {
        if (nothing_to_place) {
            result = Result::Ok;
        } else if (scaling) {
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

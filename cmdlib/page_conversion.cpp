/*
 * Turns the cached page into the converted image that the getters hand out. The image library's
 * three steps run over the whole page as one block, in place in the page buffer, and the bytes
 * produced are then copied into storage of their own. One parameter record passes through all
 * three steps in a fixed order, and a failed step ends the conversion before that storage is
 * allocated.
 */
#include "cmdlib/page_conversion.h"

#include <algorithm>
#include <cstring>

#include "cmdlib/image_library.h"
#include "common/driver_devmode.h"

namespace m3::cmd {
namespace {

constexpr std::uint8_t kFullColorProcessing = 1;
constexpr std::int32_t kLandscapeTexture = 90;

// One side of the region: the fitted size centred, its offset even; a fitted size
// larger than the page gives the whole side.
void region_side(std::int32_t page_side, std::int32_t fitted_side, std::int32_t& offset, std::int32_t& size) {
    const std::int32_t centred = (page_side - fitted_side) / 2;
    if (centred < 0) {
        offset = 0;
        size = page_side;
    } else {
        // Clearing the low bit rounds down, so the region stays inside the page: a side of 1000
        // with a fitted size of 702 centres at 149 and starts at 148.
        offset = centred & ~1;
        size = fitted_side;
    }
}

}  // namespace

Region processing_region(const JobPageInfo& page, std::int32_t width, std::int32_t height) noexcept {
    Region r{0, 0, width, height};
    // The region is the whole page unless the two paper sizes differ and AspectRatio is set.
    if (page.PaperSize != page.OutputPaperSize && page.AspectRatio != 0) {
        region_side(width, page.FittedSize.Width, r.x, r.width);
        region_side(height, page.FittedSize.Height, r.y, r.height);
    }
    return r;
}

Result convert_page(ConversionTarget target) noexcept {
    PageState& state = target.state;
    const ConversionEntries entries = find_conversion_entries(target.image_library);
    if (!entries.complete()) {
        return Result::NoImageLibrary;
    }
    if (!state.page.exists() || state.width <= 0 || state.height <= 0) {
        return Result::BadArgument;
    }
    // A converted image that is still held is not overwritten; it has to be released first.
    if (state.converted.storage.exists()) {
        return Result::BufferFull;
    }
    const std::int32_t w = state.width;
    const std::int32_t h = state.height;
    // Rows are rounded up to an even width at 2 bytes a pixel: 1001 × 500 needs 1002 × 500 × 2 =
    // 1,002,000 bytes. The page buffer must hold that much because the output replaces the source.
    const auto ycc_bytes = buffer_size(w + (w & 1), h, 2);
    if (!ycc_bytes || *ycc_bytes > state.page.size()) {
        return Result::BadArgument;
    }
    ByteBuffer line;
    if (!line.allocate(static_cast<std::size_t>(w + (w & 1)) * 2, 0)) {
        return Result::NoMemory;
    }

    ImageProcParam p{};
    p.LineBufferA = line.bytes().data();
    p.LineBufferB = state.work_buffer.bytes().data();
    p.Source = state.page.bytes().data();
    p.Destination = state.page.bytes().data();
    // The YCbCr rows of an odd-width page hold one pixel more than the page: the room
    // for them is what the page buffer really offers.
    p.Capacity = static_cast<std::uint32_t>(*ycc_bytes);
    p.FirstRow = 0;
    p.RowLength = w;
    p.Width = static_cast<std::uint32_t>(w);
    p.Rows = static_cast<std::uint32_t>(h);
    p.TotalRows = static_cast<std::uint32_t>(h);
    p.RotateAngle = 0;
    p.OrientationAngle = target.page.Orientation == kLandscape ? kLandscapeTexture : 0;
    p.ReferenceWidth = static_cast<std::uint32_t>(w);
    const Region region = processing_region(target.page, w, h);
    p.RegionX = region.x;
    p.RegionY = static_cast<std::uint32_t>(region.y);
    p.RegionWidth = region.width;
    p.RegionHeight = region.height;
    p.SourceFormat = target.nt_platform ? kFormatRgb : kFormatBgr;
    p.DestinationFormat = kFormatYcc422;
    // The page is a single block, so it is both the first and the last.
    p.Flags = kFirstBlock | kLastBlock;
    p.ColorMode = kFullColorProcessing;
    p.ShotInfo = target.shot;
    p.ImageSettings = target.settings;

    // Only IMGPROC_OK passes here, not the IMGPROC_CONTINUE that block_done also accepts, since no
    // further block follows.
    if (entries.format_trans(&p) != IMGPROC_OK || p.OutputBytes == 0) {
        return Result::BadArgument;
    }
    // Taken before the next two steps, which receive the same record, and capped so that the copy
    // below cannot read past the page buffer.
    const std::size_t produced = std::min<std::size_t>(p.OutputBytes, state.page.size());
    if (entries.color_processing(&p) != IMGPROC_OK || entries.edge(&p) != IMGPROC_OK) {
        return Result::BadArgument;
    }
    // No step needs the line buffer any more, so its memory is returned before the image storage
    // is requested.
    line.release();
    if (!state.converted.storage.allocate(produced, kWhite)) {
        return Result::NoMemory;
    }
    std::memcpy(state.converted.storage.bytes().data(), state.page.bytes().data(), produced);
    state.converted.fill = produced;
    state.converted.delivered = 0;
    return Result::Ok;
}

}  // namespace m3::cmd

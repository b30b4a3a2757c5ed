/*
 * Turns the 4:2:2 image bytes of a parsed page into an RGB picture. decode_page_image checks that
 * the header gives a size and that the recorded image range lies within the stream, then hands
 * that slice to decode_ycc422. That function checks the sizes, allocates the output and has the
 * image library translate the whole picture in one call.
 */
#include "page_image.h"

#include <limits>

#include "common/image_proc_param.h"
#include "imageproc/operations.h"
#include "tiff_reader.h"

namespace m3::stream {
namespace {

constexpr std::uint64_t kYccBytesPerPixel = 2;
constexpr std::uint64_t kRgbBytesPerPixel = 3;

}  // namespace

host::Result<picture::RgbImage> decode_ycc422(std::span<const std::uint8_t> ycc, std::uint32_t width,
                                              std::uint32_t height) {
    if (width == 0 || height == 0) return host::Error{"the image is empty"};
    // Source rows are padded to an even width, but the output keeps the real one: 5 x 2 pixels
    // need 6 * 2 * 2 = 24 bytes in and give 5 * 2 * 3 = 30 bytes out.
    const std::uint64_t needed = even_width(width) * height * kYccBytesPerPixel;
    if (ycc.size() < needed) {
        return host::Error{"the image data holds " + std::to_string(ycc.size()) + " bytes; " + std::to_string(width) +
                           " x " + std::to_string(height) + " pixels need " + std::to_string(needed)};
    }
    const std::uint64_t rgb_bytes = std::uint64_t{width} * height * kRgbBytesPerPixel;
    // These limits match the 32-bit capacity and signed dimensions filled in below, and they are
    // tested before the output is allocated.
    if (rgb_bytes > std::numeric_limits<std::uint32_t>::max() ||
        width > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
        height > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return host::Error{"the image is too large to decode"};
    }
    picture::RgbImage image;
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    image.pixels.resize(static_cast<std::size_t>(rgb_bytes));

    ImageProcParam p{};
    p.Source = ycc.data();
    p.Destination = image.pixels.data();
    p.Capacity = static_cast<std::uint32_t>(rgb_bytes);
    p.FirstRow = 0;
    p.RowLength = static_cast<std::int32_t>(width);
    p.Rows = height;
    p.Width = width;
    p.TotalRows = height;
    p.SourceFormat = kFormatYcc422;
    p.DestinationFormat = kFormatRgb;
    // The block is both first and last because Rows equals TotalRows.
    p.Flags = kFirstBlock | kLastBlock;
    const auto result = imageproc::translate_format(p);
    // A success code with a different output size is refused too, so a partly filled picture is
    // not returned.
    if (result != IMGPROC_OK || p.OutputBytes != rgb_bytes) {
        return host::Error{"the format translation failed with code " + std::to_string(result)};
    }
    return image;
}

host::Result<picture::RgbImage> decode_page_image(const Page& page, std::span<const std::uint8_t> stream_bytes) {
    if (!page.tiff || !page.tiff->width || !page.tiff->height) {
        return host::Error{"the TIFF header gives no image size"};
    }
    // The offset is compared first so that the subtraction cannot wrap.
    if (!page.image_offset || *page.image_offset > stream_bytes.size() ||
        stream_bytes.size() - *page.image_offset < page.image_length) {
        return host::Error{"the image data lies outside the stream"};
    }
    return decode_ycc422(stream_bytes.subspan(*page.image_offset, page.image_length), *page.tiff->width,
                         *page.tiff->height);
}

}  // namespace m3::stream

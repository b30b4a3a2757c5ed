/*
 * Loads a PNG or JPEG, from a file or from memory, as an upright sRGB image. read_picture reads
 * the bytes under the size cap and passes them to decode_picture, which picks the decoder,
 * converts the colours and then applies the EXIF orientation. check_declared_size holds the
 * dimension rules that a decoder applies to a header's claims. Errors travel back as messages, and
 * read_picture puts the file name in front of decoding errors.
 */
#include "picture_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "colour_profile.h"
#include "orientation.h"
#include "raw_picture.h"

namespace picture {
namespace {

bool is_png(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= sizeof kSignature &&
           std::memcmp(b.data(), kSignature, sizeof kSignature) == 0;
}
// The start-of-image marker FF D8, then the FF that opens the next marker.
bool is_jpeg(std::span<const std::uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

host::Result<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& file,
                                                   std::size_t limit) {
    File in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in)
        return host::Error{"cannot open " + file.string() + ": " + std::strerror(errno)};
    std::vector<std::uint8_t> bytes;
    struct stat info {};
    // The reported size only saves reallocations. Pipes, and files that grow while being read, are
    // still held to the limit by the loop below.
    if (::fstat(::fileno(in.get()), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<std::uintmax_t>(info.st_size) <= limit) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, in.get());
        if (got == 0)
            break;
        // Tested before the insert, so the vector never holds more than `limit` bytes; a file of
        // exactly that size passes.
        if (bytes.size() + got > limit) {
            return host::Error{file.string() + ": larger than the " + std::to_string(limit >> 20) +
                               " MB a picture may have"};
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    if (std::ferror(in.get()))
        return host::Error{"cannot read " + file.string() + ": " + std::strerror(errno)};
    return bytes;
}

}  // namespace

// The messages start with a verb so that the caller can put the format's name in front, as in
// "JPEG declares ...".
host::Status check_declared_size(std::int64_t width, std::int64_t height,
                                 const DecodeLimits& limits) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width <= 0 || height <= 0)
        return host::Error{"declares an empty picture of " + size};
    if (width > limits.max_side || height > limits.max_side) {
        return host::Error{"declares " + size + ", wider or taller than the " +
                           std::to_string(limits.max_side) + " pixels allowed"};
    }
    // Needed besides the side check: under the default limits 20000 x 10000 passes that one but
    // has 200 million pixels. With both sides capped first, the 64-bit product cannot overflow.
    if (width * height > limits.max_pixels) {
        return host::Error{"declares " + size + ", more than the " +
                           std::to_string(limits.max_pixels) + " pixels allowed"};
    }
    return {};
}

host::Result<RgbImage> decode_picture(std::span<const std::uint8_t> bytes,
                                      const ReadOptions& options) {
    host::Result<RawPicture> raw =
        is_png(bytes)    ? decode_png(bytes, options)
        : is_jpeg(bytes) ? decode_jpeg(bytes, options)
                         : host::Result<RawPicture>(host::Error{"neither a PNG nor a JPEG file"});
    if (!raw)
        return host::Error{raw.message()};
    const int orientation = exif_orientation(raw->exif);
    // Colours come first because upright works on three-byte RGB pixels. A stored 4000 x 3000
    // picture with orientation 6 comes out 3000 x 4000.
    return upright(to_srgb(*raw), orientation);
}

host::Result<RgbImage> read_picture(const std::filesystem::path& file, const ReadOptions& options) {
    auto bytes = read_bytes(file, options.limits.max_file_bytes);
    if (!bytes)
        return host::Error{bytes.message()};
    auto image = decode_picture(*bytes, options);
    if (!image)
        return host::Error{file.string() + ": " + image.message()};
    return image;
}

}  // namespace picture

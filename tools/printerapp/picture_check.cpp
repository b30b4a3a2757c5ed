/*
 * Tells by its first bytes whether a document is a JPEG or a PNG and walks its structure to see
 * that the end marker is there. check_picture reads the whole file into memory and hands it to one
 * of two walkers, which skip from block to block by the lengths stored in the file. Nothing is
 * decoded, so the answer speaks only of the structure.
 */
#include "picture_check.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace printerapp {
namespace {

std::optional<std::string> check_jpeg(const std::vector<std::uint8_t>& b) {
    // Marker segments up to the first scan of the main image (an EXIF thumbnail lies
    // inside APP1 and is skipped with it), then the end marker after the scans; coded
    // data never holds 0xFF 0xD9.
    std::size_t i = 2;
    while (true) {
        if (i + 4 > b.size()) return std::string("the JPEG stops in its headers");
        if (b[i] != 0xFF) return std::string("the JPEG's headers are damaged");
        const std::uint8_t marker = b[i + 1];
        // A marker may be preceded by fill bytes of 0xFF; they are stepped over one at a time.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // Big-endian and counting its own two bytes: 00 10 means 16, so the next marker lies 18
        // bytes on.
        const std::size_t length = (static_cast<std::size_t>(b[i + 2]) << 8) | b[i + 3];
        if (length < 2) return std::string("the JPEG's headers are damaged");
        if (marker == 0xDA) {
            i += 2 + length;
            break;
        }
        i += 2 + length;
    }
    for (std::size_t k = i; k + 1 < b.size(); ++k) {
        if (b[k] == 0xFF && b[k + 1] == 0xD9) return std::nullopt;
    }
    return std::string("the JPEG is cut short: it has no end marker");
}

std::optional<std::string> check_png(const std::vector<std::uint8_t>& b) {
    std::size_t i = 8;
    while (i + 12 <= b.size()) {
        const std::size_t length = (static_cast<std::size_t>(b[i]) << 24) | (static_cast<std::size_t>(b[i + 1]) << 16) |
                                   (static_cast<std::size_t>(b[i + 2]) << 8) | b[i + 3];
        if (std::memcmp(&b[i + 4], "IEND", 4) == 0) return std::nullopt;
        // A chunk is 12 bytes (length, type, checksum) plus its data; the loop condition keeps
        // this subtraction from wrapping.
        if (length > b.size() - i - 12) break;
        i += 12 + length;
    }
    return std::string("the PNG is cut short: it has no end chunk");
}

}  // namespace

std::optional<std::string> check_picture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read " + file.string();
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return check_jpeg(bytes);
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return check_png(bytes);
    return std::string("the document is neither a JPEG nor a PNG");
}

}  // namespace printerapp

#pragma once
// Builders for the records the image library's tests hand in.
#include <cstdint>
#include <vector>

#include "common/image_proc_param.h"

namespace m3test {

// A whole image in one block: rows of `width` pixels, the given formats and buffers.
inline m3::ImageProcParam whole_image(std::uint32_t width, std::uint32_t rows, std::uint8_t source_format,
                                      std::uint8_t destination_format, const std::uint8_t* source,
                                      std::uint8_t* destination, std::uint32_t capacity) {
    m3::ImageProcParam p{};
    p.Source = source;
    p.Destination = destination;
    p.Capacity = capacity;
    p.RowLength = static_cast<std::int32_t>(width);
    p.Width = width;
    p.Rows = rows;
    p.TotalRows = rows;
    p.SourceFormat = source_format;
    p.DestinationFormat = destination_format;
    p.Flags = m3::kFirstBlock | m3::kLastBlock;
    return p;
}

// A buffer with guard bytes after its usable part, to show writes past the end.
class Guarded {
public:
    static constexpr std::size_t kGuard = 64;
    static constexpr std::uint8_t kGuardByte = 0xA5;
    explicit Guarded(std::size_t size, std::uint8_t fill = 0) : bytes_(size + kGuard, kGuardByte), size_(size) {
        std::fill(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size), fill);
    }
    std::uint8_t* data() { return bytes_.data(); }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    std::size_t size() const { return size_; }
    bool guard_intact() const {
        for (std::size_t i = size_; i < bytes_.size(); ++i) {
            if (bytes_[i] != kGuardByte) return false;
        }
        return true;
    }
    std::vector<std::uint8_t> contents() const { return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size_)}; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t size_;
};

// Deterministic photo-like test bytes (a smooth gradient with some texture).
inline std::vector<std::uint8_t> pattern(std::size_t n, std::uint32_t seed = 1) {
    std::vector<std::uint8_t> v(n);
    std::uint32_t s = seed;
    for (std::size_t i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        v[i] = static_cast<std::uint8_t>((i * 7 / 3 + (s >> 27)) & 0xFF);
    }
    return v;
}

}  // namespace m3test

#pragma once
// A heap buffer the command library owns, allocated without throwing and refused when
// its size is absurd, so a bad page record ends in a failure, not in an abort.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace m3::cmd {

// Larger than any page a photo printer's driver renders (an A3 page at 1200 dpi is
// about 0.8 GiB at 3 bytes a pixel), small enough to fail cleanly before the host does.
inline constexpr std::size_t kMaxBufferBytes = std::size_t{1} << 30;

// a × b × c for non-negative factors, or nullopt when a factor is negative or the
// product passes kMaxBufferBytes.
std::optional<std::size_t> buffer_size(std::int64_t a, std::int64_t b, std::int64_t c = 1) noexcept;

class ByteBuffer {
public:
    // Replaces the contents with `size` bytes of `fill`; false (buffer released) when
    // the size is over the limit or the memory is not there.
    bool allocate(std::size_t size, std::uint8_t fill) noexcept;
    void release() noexcept;

    bool exists() const noexcept { return data_ != nullptr; }
    std::size_t size() const noexcept { return size_; }
    std::span<std::uint8_t> bytes() noexcept { return {data_.get(), size_}; }
    std::span<const std::uint8_t> bytes() const noexcept { return {data_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

}  // namespace m3::cmd

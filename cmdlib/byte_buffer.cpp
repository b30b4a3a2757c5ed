/*
 * Refuses sizes that are negative, overflowing or past the limit before memory is requested, and
 * keeps ByteBuffer's pointer and size in step.
 */
#include "cmdlib/byte_buffer.h"

#include <cstring>
#include <new>

namespace m3::cmd {

std::optional<std::size_t> buffer_size(std::int64_t a, std::int64_t b, std::int64_t c) noexcept {
    if (a < 0 || b < 0 || c < 0) {
        return std::nullopt;
    }
    std::uint64_t ab = 0;
    std::uint64_t abc = 0;
    // The second product is tried only if the first did not overflow.
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b), &ab) ||
        __builtin_mul_overflow(ab, static_cast<std::uint64_t>(c), &abc) || abc > kMaxBufferBytes) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(abc);
}

bool ByteBuffer::allocate(std::size_t size, std::uint8_t fill) noexcept {
    // The old block goes first, so a failed call leaves the buffer empty.
    release();
    if (size > kMaxBufferBytes) {
        return false;
    }
    data_.reset(new (std::nothrow) std::uint8_t[size]);
    if (data_ == nullptr) {
        return false;
    }
    size_ = size;
    std::memset(data_.get(), fill, size);
    return true;
}

void ByteBuffer::release() noexcept {
    data_.reset();
    size_ = 0;
}

}  // namespace m3::cmd

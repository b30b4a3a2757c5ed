#pragma once
// A bitmap made for one drawing call and released before the call returns.
#include <cstdint>

#include "engine/engine.h"

namespace m3::gdrv {

class TempBitmap {
public:
    TempBitmap() = default;
    // Top-down, cleared to zero; empty when the engine cannot make it.
    TempBitmap(EngSize size, std::uint32_t format) {
        if (size.cx <= 0 || size.cy <= 0) return;
        handle_ = EngCreateBitmap(size, 0, format, ENG_BITMAP_TOPDOWN, nullptr);
        if (handle_) surface_ = EngLockSurface(handle_);
    }
    // A bitmap over pixels the caller keeps (rows top-down, `stride` bytes apart).
    TempBitmap(EngSize size, std::int32_t stride, std::uint32_t format, void* bits) {
        if (size.cx <= 0 || size.cy <= 0 || bits == nullptr) return;
        handle_ = EngCreateBitmap(size, stride, format, ENG_BITMAP_TOPDOWN, bits);
        if (handle_) surface_ = EngLockSurface(handle_);
    }
    ~TempBitmap() {
        if (surface_) EngUnlockSurface(surface_);
        if (handle_) EngDeleteSurface(handle_);
    }
    TempBitmap(TempBitmap&& other) noexcept : handle_(other.handle_), surface_(other.surface_) {
        other.handle_ = nullptr;
        other.surface_ = nullptr;
    }
    TempBitmap& operator=(TempBitmap&& other) noexcept {
        if (this != &other) {
            this->~TempBitmap();
            handle_ = other.handle_;
            surface_ = other.surface_;
            other.handle_ = nullptr;
            other.surface_ = nullptr;
        }
        return *this;
    }
    TempBitmap(const TempBitmap&) = delete;
    TempBitmap& operator=(const TempBitmap&) = delete;

    explicit operator bool() const { return surface_ != nullptr; }
    SURFOBJ* get() const { return surface_; }
    SURFOBJ* operator->() const { return surface_; }

private:
    HSURF handle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
};

// Rectangle helpers shared by the measures.
inline EngRect intersect_rects(const EngRect& a, const EngRect& b) {
    EngRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (r.left >= r.right || r.top >= r.bottom) return EngRect{0, 0, 0, 0};
    return r;
}
inline bool empty_rect(const EngRect& r) { return r.left >= r.right || r.top >= r.bottom; }
inline EngRect surface_rect(const SURFOBJ* s) { return EngRect{0, 0, s->size.cx, s->size.cy}; }
inline EngSize rect_size(const EngRect& r) { return EngSize{r.right - r.left, r.bottom - r.top}; }

// A solid brush of a value in the target's format, made by the driver.
inline BRUSHOBJ solid_brush(std::uint32_t value) { return BRUSHOBJ{value, nullptr, value, nullptr}; }

// Raster operations the measures use.
inline constexpr std::uint32_t kRopSourceCopy = 0xCCCC;
inline constexpr std::uint32_t kRopSourceOr = 0xEEEE;
inline constexpr std::uint32_t kRopPatternCopy = 0xF0F0;
inline constexpr std::uint32_t kMaskedKeep = 0xAA00;  // high byte: where the mask is 0, leave the destination
inline constexpr std::uint32_t kMixCopyPen = 0x0D0D;

}  // namespace m3::gdrv

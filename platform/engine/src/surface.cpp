// Devices and surfaces: bitmap creation, locking, association with a driver's device,
// erasing, and the queries a driver makes through the device (abort, dither).
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_set>

#include "internal.h"

namespace {

// Zero means no limit. Only pixel memory allocated by EngCreateBitmap is held to it, not bits the
// caller brings.
std::atomic<std::uint64_t> g_bitmap_byte_limit{0};

// Handles a caller passes back are checked against the live set, so a deleted or
// made-up handle is refused instead of followed.
std::mutex g_surfaces_mutex;
// Filled by EngCreateBitmap and emptied by EngDeleteSurface; hold g_surfaces_mutex for each
// access.
std::unordered_set<const EngSurfaceRec*> g_surfaces;

// Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes and give 16, 33
// pixels at 1 bit give 8.
std::int64_t default_stride(std::uint32_t format, std::int64_t width) {
    switch (format) {
        case ENG_FORMAT_1BPP: return ((width + 31) / 32) * 4;
        case ENG_FORMAT_8BPP: return (width + 3) & ~std::int64_t{3};
        default: return (3 * width + 3) & ~std::int64_t{3};
    }
}

// Bytes the pixels of one row occupy, without padding.
std::int64_t minimum_row(std::uint32_t format, std::int64_t width) {
    switch (format) {
        case ENG_FORMAT_1BPP: return (width + 7) / 8;
        case ENG_FORMAT_8BPP: return width;
        default: return 3 * width;
    }
}

bool valid_format(std::uint32_t f) {
    return f == ENG_FORMAT_1BPP || f == ENG_FORMAT_8BPP || f == ENG_FORMAT_24BPP;
}

}  // namespace

namespace eng {

// The pointer is only compared, not followed, so a stale handle may be asked about. The lock ends
// with the call, so the answer holds only as long as no other thread deletes the surface.
bool is_live_surface(const EngSurfaceRec* surface) {
    std::lock_guard lock(g_surfaces_mutex);
    return g_surfaces.count(surface) != 0;
}

// A negative stride is accepted, since it describes a bottom-up bitmap; only zero is refused.
bool is_drawable(const SURFOBJ* s) {
    return s && s->type == ENG_SURFACE_BITMAP && s->scan0 && s->stride != 0 && s->size.cx > 0 && s->size.cy > 0;
}

}  // namespace eng

extern "C" {

ENG_API HDEV EngCreateDevice(void) { return new (std::nothrow) EngDeviceRec(); }
ENG_API void EngDeleteDevice(HDEV device) { delete device; }

ENG_API void EngSetDriverDevice(HDEV device, void* driver_device) {
    if (device) device->driver_device = driver_device;
}

ENG_API void EngSetDriverCallbacks(HDEV device, const EngDriverCallbacks* callbacks) {
    // The callbacks are copied, so the caller's structure need not outlive the call; null clears
    // them all.
    if (device) device->callbacks = callbacks ? *callbacks : EngDriverCallbacks{};
}

ENG_API void EngSetAbortQuery(HDEV device, EngAbortQueryFn query, void* context) {
    if (!device) return;
    device->abort_query = query;
    device->abort_context = context;
}

ENG_API int EngCheckAbort(SURFOBJ* surface) {
    // Without a device or a query there is nobody to ask, and the answer is "not aborted".
    if (!surface || !surface->device || !surface->device->abort_query) return 0;
    return surface->device->abort_query(surface->device->abort_context) ? 1 : 0;
}

ENG_API void EngSetBitmapByteLimit(uint64_t max_bytes) { g_bitmap_byte_limit = max_bytes; }

ENG_API HSURF EngCreateBitmap(EngSize size, int32_t stride, uint32_t format, uint32_t flags, void* bits) {
    if (size.cx <= 0 || size.cy <= 0 || !valid_format(format)) return nullptr;
    // Widened before the sign is dropped, because negating the lowest 32-bit value would overflow.
    // The sign of a given stride has no further effect: the top-down flag alone sets the
    // direction.
    const std::int64_t row = stride != 0 ? (stride < 0 ? -std::int64_t{stride} : stride)
                                         : default_stride(format, size.cx);
    if (row < minimum_row(format, size.cx)) return nullptr;
    const std::uint64_t total = static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(size.cy);
    // bits_size holds 32 bits, so a larger total could not be recorded.
    if (total > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    const std::uint64_t limit = g_bitmap_byte_limit;
    if (!bits && limit != 0 && total > limit) return nullptr;

    auto surface = std::unique_ptr<EngSurfaceRec>(new (std::nothrow) EngSurfaceRec());
    if (!surface) return nullptr;
    std::uint8_t* storage = static_cast<std::uint8_t*>(bits);
    if (!storage) {
        surface->storage.reset(new (std::nothrow) std::uint8_t[total]);
        if (!surface->storage) return nullptr;
        storage = surface->storage.get();
        if (!(flags & ENG_BITMAP_NOZEROINIT)) std::memset(storage, 0, total);
    }
    SURFOBJ& obj = surface->obj;
    obj.handle = surface.get();
    obj.size = size;
    obj.format = format;
    obj.type = ENG_SURFACE_BITMAP;
    obj.bits = storage;
    obj.bits_size = static_cast<std::uint32_t>(total);
    const bool top_down = (flags & ENG_BITMAP_TOPDOWN) != 0;
    obj.stride = static_cast<int32_t>(top_down ? row : -row);
    // Bottom-up bitmaps start at the last row in memory: 3 rows of 8 bytes put scan0 at storage +
    // 16 with stride -8.
    obj.scan0 = top_down ? storage : storage + (total - row);
    // The insertion may throw, which must not cross the C interface; the unique_ptr then frees the
    // surface. Ownership passes to the caller only once the handle is registered.
    try {
        std::lock_guard lock(g_surfaces_mutex);
        g_surfaces.insert(surface.get());
    } catch (...) {
        return nullptr;
    }
    return surface.release();
}

ENG_API int EngDeleteSurface(HSURF surface) {
    {
        // Erasing under the lock decides who deletes: of two calls with the same handle one finds
        // it and the other returns 0. The lock count is not consulted, so pointers from
        // EngLockSurface end with the surface.
        std::lock_guard lock(g_surfaces_mutex);
        if (!g_surfaces.erase(surface)) return 0;
    }
    delete surface;
    return 1;
}

ENG_API SURFOBJ* EngLockSurface(HSURF surface) {
    if (!eng::is_live_surface(surface)) return nullptr;
    // A count only: it does not keep other threads away from the pixels.
    ++surface->locks;
    return &surface->obj;
}

ENG_API void EngUnlockSurface(SURFOBJ* surface) {
    // Null is accepted, which EngStretchBltROP relies on when it made no mask.
    if (surface && eng::is_live_surface(surface->handle) && surface->handle->locks > 0) --surface->handle->locks;
}

ENG_API int EngAssociateSurface(HSURF surface, HDEV device, uint32_t hooks) {
    if (!eng::is_live_surface(surface) || !device) return 0;
    surface->obj.device = device;
    // The driver's device is copied here, so call EngSetDriverDevice first; a later change does
    // not reach surfaces already associated.
    surface->obj.driver_device = device->driver_device;
    surface->obj.hooks = hooks;
    return 1;
}

ENG_API int EngMarkBandingSurface(HSURF surface) {
    if (!eng::is_live_surface(surface)) return 0;
    surface->obj.banding = 1;
    return 1;
}

ENG_API int EngEraseSurface(SURFOBJ* surface, const EngRect* rect, uint32_t color) {
    if (!eng::is_drawable(surface)) return 0;
    const EngRect whole{0, 0, surface->size.cx, surface->size.cy};
    // A rectangle wholly outside the surface draws nothing and still counts as success.
    const EngRect r = eng::intersect(whole, rect ? *rect : whole);
    color &= eng::format_value_mask(surface->format);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) eng::put_pixel(*surface, x, y, color);
    }
    return 1;
}

ENG_API int EngDitherColor(HDEV device, uint32_t color, uint32_t* pattern) {
    if (!device || !pattern || !device->callbacks.dither_color) return 0;
    return device->callbacks.dither_color(device->driver_device, DM_MONOCHROME, color, pattern) == DCR_DRIVER ? 1 : 0;
}

}  // extern "C"

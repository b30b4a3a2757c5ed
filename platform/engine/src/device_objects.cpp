// The small objects a driver keeps for its device: palettes, a semaphore, and the
// glyph sets of its code pages.
#include <cstddef>
#include <mutex>
#include <unordered_set>

#include "host/codepage.h"
#include "internal.h"

// Hands out palettes, semaphores and glyph sets as raw pointers. A palette's address is entered in
// g_palettes when it is created and looked up there before a query or a delete reads the record,
// so a null or unregistered pointer gives 0. Semaphores and glyph sets have no such register: the
// caller passes a live pointer or null and frees it once.
struct EngPaletteRec {
    uint32_t mode = 0;
    // Filled for PAL_INDEXED and left empty for PAL_RGB.
    std::vector<uint32_t> colors;
};

// Recursive, so the thread that holds it may acquire it again; it becomes free after as many
// releases as acquires.
struct EngSemaphoreRec {
    std::recursive_mutex mutex;
};

static_assert(sizeof(EngFontDescription) == 92);
static_assert(sizeof(DEVINFO) == 300);
// A 92-byte font description at 96 ends at 188, and the next one ends at 280, so a field that
// changes size stops the build.
static_assert(offsetof(DEVINFO, ansi_var_font) == 96);
static_assert(offsetof(DEVINFO, ansi_fixed_font) == 188);
static_assert(offsetof(DEVINFO, font_count) == 280);
static_assert(offsetof(DEVINFO, dither_format) == 284);
static_assert(offsetof(DEVINFO, dither_cx) == 288);
static_assert(offsetof(DEVINFO, default_palette) == 292);

namespace {

std::mutex g_palettes_mutex;
std::unordered_set<const EngPaletteRec*> g_palettes;

// Compares the address without reading through it.
bool live_palette(const EngPaletteRec* p) {
    std::lock_guard lock(g_palettes_mutex);
    return g_palettes.count(p) != 0;
}

// Character codes beyond one byte have no place in a single-byte code page.
constexpr uint32_t kSingleByteCodes = 256;

}  // namespace

extern "C" {

ENG_API HPALETTE EngCreatePalette(uint32_t mode, uint32_t count, const uint32_t* colors) {
    if (mode != PAL_INDEXED && mode != PAL_RGB) return nullptr;
    if (mode == PAL_INDEXED && (count == 0 || count > 256 || !colors)) return nullptr;
    return eng::guarded<HPALETTE>(nullptr, [&]() -> HPALETTE {
        auto p = std::make_unique<EngPaletteRec>();
        p->mode = mode;
        if (mode == PAL_INDEXED) p->colors.assign(colors, colors + count);
        // Registered before release(), so if the insert throws, the unique_ptr still frees the
        // record.
        std::lock_guard lock(g_palettes_mutex);
        g_palettes.insert(p.get());
        return p.release();
    });
}

ENG_API int EngDeletePalette(HPALETTE palette) {
    {
        std::lock_guard lock(g_palettes_mutex);
        // Erasing under the lock lets just one of two competing deletes go on to free the record.
        if (!g_palettes.erase(palette)) return 0;
    }
    delete palette;
    return 1;
}

ENG_API uint32_t EngPaletteMode(HPALETTE palette) { return live_palette(palette) ? palette->mode : 0; }

ENG_API HSEMAPHORE EngCreateSemaphore(void) { return new (std::nothrow) EngSemaphoreRec(); }
ENG_API void EngAcquireSemaphore(HSEMAPHORE semaphore) {
    if (semaphore) semaphore->mutex.lock();
}
ENG_API void EngReleaseSemaphore(HSEMAPHORE semaphore) {
    // The calling thread must hold the lock, as std::recursive_mutex requires.
    if (semaphore) semaphore->mutex.unlock();
}
ENG_API void EngDeleteSemaphore(HSEMAPHORE semaphore) { delete semaphore; }

ENG_API EngGlyphSet* EngComputeGlyphSet(uint32_t code_page, uint32_t first_char, uint32_t count) {
    if (count == 0 || count > 0x10000 || !host::is_supported_code_page(code_page)) return nullptr;
    auto* set = new (std::nothrow) EngGlyphSet();
    if (!set) return nullptr;
    set->units = new (std::nothrow) uint16_t[count];
    if (!set->units) {
        delete set;
        return nullptr;
    }
    set->code_page = code_page;
    set->first_char = first_char;
    set->count = count;
    for (uint32_t i = 0; i < count; ++i) {
        // Added in 64 bits so a high first_char cannot wrap: 0xFFFFFFFF plus 1 gives 0x100000000,
        // which stores 0, and not the unit of code 0.
        const uint64_t code = uint64_t{first_char} + i;
        set->units[i] = code < kSingleByteCodes ? host::code_page_to_unit(static_cast<uint8_t>(code), code_page) : 0;
    }
    return set;
}

ENG_API void EngFreeGlyphSet(EngGlyphSet* glyph_set) {
    if (!glyph_set) return;
    delete[] glyph_set->units;
    delete glyph_set;
}

}  // extern "C"

#pragma once
// A device instance with an open page and one band bitmap, wired to an engine device
// whose brushes the driver realizes: the drawing hooks are called on it directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Core2k/Graphics/device_instance.h"
#include "Core2k/Graphics/hooks/drawing_entries.h"
#include "engine/engine.h"

namespace hooktest {

inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlack = 0x000000;

// A 24-bit (or other format) bitmap owned by a test.
class Bitmap {
public:
    Bitmap(int w, int h, std::uint32_t format = ENG_FORMAT_24BPP)
        : handle_(EngCreateBitmap(EngSize{w, h}, 0, format, ENG_BITMAP_TOPDOWN, nullptr)),
          obj_(handle_ ? EngLockSurface(handle_) : nullptr) {}
    ~Bitmap() {
        if (obj_) EngUnlockSurface(obj_);
        if (handle_) EngDeleteSurface(handle_);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    SURFOBJ* so() const { return obj_; }
    HSURF handle() const { return handle_; }
    std::uint32_t get(int x, int y) const;
    void set(int x, int y, std::uint32_t v);
    void fill(std::uint32_t v);
    // Pixels of value v.
    int count(std::uint32_t v) const;

private:
    HSURF handle_;
    SURFOBJ* obj_;
};

class HookFixture {
public:
    // `quality` is the job's dmPrintQuality; `band` the band's origin on the page.
    HookFixture(int quality, EngPoint band, EngSize size);
    ~HookFixture();
    HookFixture(const HookFixture&) = delete;
    HookFixture& operator=(const HookFixture&) = delete;

    m3::gdrv::DeviceInstance& instance() { return *instance_; }
    SURFOBJ* band() const { return band_.so(); }
    Bitmap& band_bitmap() { return band_; }
    HDEV device() const { return device_; }
    std::uint32_t at(int x, int y) const { return band_.get(x, y); }

    // Brushes realized by this instance's driver (deleted with the fixture).
    BRUSHOBJ* pattern_brush(const Bitmap& pattern, const Bitmap* mask = nullptr);
    BRUSHOBJ* hatch_brush(std::uint32_t hatch, std::uint32_t colour);
    BRUSHOBJ* solid_brush(std::uint32_t colour);

private:
    m3::gdrv::DeviceInstance* instance_;
    HDEV device_;
    Bitmap band_;
    std::vector<BRUSHOBJ*> brushes_;
};

// A three-operand raster operation evaluated bit by bit.
std::uint32_t rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d);

// Deterministic pseudo-random 24-bit colours.
std::uint32_t noise(std::uint32_t seed);

}  // namespace hooktest

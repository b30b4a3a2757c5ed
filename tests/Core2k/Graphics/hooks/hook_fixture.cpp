/*
 * Gives the drawing tests pixel access to bitmaps and a driver instance joined to an engine
 * device. The constructor links instance and device to each other, registers the brush callback
 * and attaches the band before whitening it, so drawn pixels stand out against white. The brush
 * makers bind each brush to that device and keep it in a list, which the destructor empties first.
 */
#include "hook_fixture.h"

namespace hooktest {

// The leftmost pixel of a 1-bit row is the highest bit of its byte: x = 10 reads bit 5 of byte 1.
// In 24-bit rows the lowest byte comes first. Coordinates are not checked and must lie inside the
// bitmap.
std::uint32_t Bitmap::get(int x, int y) const {
    const std::uint8_t* row = obj_->scan0 + static_cast<std::ptrdiff_t>(y) * obj_->stride;
    switch (obj_->format) {
        case ENG_FORMAT_1BPP: return (row[x / 8] >> (7 - x % 8)) & 1u;
        case ENG_FORMAT_8BPP: return row[x];
        default: return row[3 * x] | (row[3 * x + 1] << 8) | (std::uint32_t(row[3 * x + 2]) << 16);
    }
}

void Bitmap::set(int x, int y, std::uint32_t v) {
    std::uint8_t* row = obj_->scan0 + static_cast<std::ptrdiff_t>(y) * obj_->stride;
    switch (obj_->format) {
        case ENG_FORMAT_1BPP:
            // Only the lowest bit of v counts here, and the other seven pixels of the byte keep
            // their values.
            if (v & 1) {
                row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
            } else {
                row[x / 8] &= std::uint8_t(~(0x80 >> (x % 8)));
            }
            break;
        case ENG_FORMAT_8BPP: row[x] = std::uint8_t(v); break;
        default:
            row[3 * x] = std::uint8_t(v);
            row[3 * x + 1] = std::uint8_t(v >> 8);
            row[3 * x + 2] = std::uint8_t(v >> 16);
    }
}

void Bitmap::fill(std::uint32_t v) {
    for (int y = 0; y < obj_->size.cy; ++y)
        for (int x = 0; x < obj_->size.cx; ++x) set(x, y, v);
}

int Bitmap::count(std::uint32_t v) const {
    int n = 0;
    for (int y = 0; y < obj_->size.cy; ++y)
        for (int x = 0; x < obj_->size.cx; ++x) n += get(x, y) == v ? 1 : 0;
    return n;
}

HookFixture::HookFixture(int quality, EngPoint band, EngSize size)
    : instance_(m3::gdrv::create_instance()), device_(EngCreateDevice()), band_(size.cx, size.cy) {
    // A null is reported as a test failure and setup stops; the destructor tests instance and
    // device again, so a half-built fixture can still be torn down.
    if (instance_ == nullptr || device_ == nullptr || band_.so() == nullptr) {
        ADD_FAILURE() << "no instance, device or band";
        return;
    }
    instance_->signature_head = instance_->signature_tail = m3::gdrv::kInstanceSignature;
    instance_->devmode.Public.dmPrintQuality = static_cast<std::int16_t>(quality);
    instance_->flags = m3::gdrv::kDocStarted | m3::gdrv::kJobOpen | m3::gdrv::kPageOpen;
    instance_->prior_mode = 1;
    instance_->band_x = band.x;
    instance_->band_y = band.y;
    instance_->engine_device = device_;
    EngSetDriverDevice(device_, instance_);
    EngDriverCallbacks callbacks{};
    callbacks.realize_brush = &m3::gdrv::realize_brush;
    EngSetDriverCallbacks(device_, &callbacks);
    EngAssociateSurface(band_.handle(), device_, 0);
    band_.fill(kWhite);
}

HookFixture::~HookFixture() {
    for (BRUSHOBJ* b : brushes_) EngDeleteBrush(b);
    if (instance_ != nullptr) m3::gdrv::destroy_instance(instance_);
    if (device_ != nullptr) EngDeleteDevice(device_);
}

BRUSHOBJ* HookFixture::pattern_brush(const Bitmap& pattern, const Bitmap* mask) {
    BRUSHOBJ* b = EngCreatePatternBrush(pattern.handle(), mask ? mask->handle() : nullptr, kBlack, kWhite);
    EngSetBrushDevice(b, device_);
    brushes_.push_back(b);
    return b;
}

BRUSHOBJ* HookFixture::hatch_brush(std::uint32_t hatch, std::uint32_t colour) {
    BRUSHOBJ* b = EngCreateHatchBrush(hatch, colour, kWhite);
    EngSetBrushDevice(b, device_);
    brushes_.push_back(b);
    return b;
}

BRUSHOBJ* HookFixture::solid_brush(std::uint32_t colour) {
    BRUSHOBJ* b = EngCreateSolidBrush(colour);
    EngSetBrushDevice(b, device_);
    brushes_.push_back(b);
    return b;
}

// Each bit position forms an index, p x 4 + s x 2 + d, that picks one bit of the code. 0xF0 has
// bits 4 to 7 set, so it returns p whatever s and d are.
std::uint32_t rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t out = 0;
    for (int bit = 0; bit < 24; ++bit) {
        const int index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
        out |= static_cast<std::uint32_t>((code >> index) & 1) << bit;
    }
    return out;
}

std::uint32_t noise(std::uint32_t seed) {
    std::uint32_t x = seed * 2654435761u + 0x9E3779B9u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return x & 0xFFFFFF;
}

}  // namespace hooktest

#pragma once
// Playing enhanced metafiles onto a device context. The bytes are untrusted: every
// record's size and every offset and count inside it is checked against the record, and
// a record that does not fit is refused with an error naming it and its offset; nothing
// is read outside the bytes given. Records the player does not draw are skipped; among
// them the mapping-mode and world-transform records: logical units are taken as the
// reference device's pixels, as the recorder writes them.
#include <cstdint>
#include <span>

#include "host/draw/device_context.h"
#include "host/draw/types.h"
#include "host/result.h"

namespace host::draw {

struct EmfHeader {
    Rect bounds;             // inclusive, reference pixels
    Rect frame;              // inclusive, 0.01 mm
    std::uint32_t bytes = 0;
    std::uint32_t records = 0;
    Size device;             // reference device, pixels
    Size millimeters;        // reference device, mm
};

HOST_DRAW_API Result<EmfHeader> read_emf_header(std::span<const std::uint8_t> bytes);

// The picture's frame, in reference pixels, is fitted onto `dest` (logical units of dc):
// coordinates scale by dest's size over the frame's. Drawing done before a bad record
// stays; the error says where playing stopped.
HOST_DRAW_API Status play_emf(std::span<const std::uint8_t> bytes, DeviceContext& dc, const Rect& dest);
// At the recorded coordinates, 1:1 (reference pixel = logical unit of dc).
HOST_DRAW_API Status play_emf(std::span<const std::uint8_t> bytes, DeviceContext& dc);

}  // namespace host::draw

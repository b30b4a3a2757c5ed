#pragma once
// Painting a window through the host's drawing layer: the DeviceContext of a window DC
// draws on the same pixels, with its logical (0, 0) at the window's client top-left and
// bounded by the DC's clip (the visible part of the window, and inside WM_PAINT the
// update region). It lives as long as the HDC: until end_paint or release_dc.
#include "host/draw/device_context.h"
#include "host/window/types.h"

namespace host::win {

// nullptr (last error kErrorInvalidHandle) for a bad DC.
HOST_WINDOW_API host::draw::DeviceContext* device_context(HDC hdc) noexcept;

}  // namespace host::win

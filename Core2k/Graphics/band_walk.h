#pragma once
// The walk of the band over the page: portrait bands go top to bottom, landscape bands
// are vertical strips that go right to left. The last landscape band may start left of
// the page and the last portrait band may reach below it.
#include "device_instance.h"

namespace m3::gdrv {

// The engine's sign that the page is done.
inline constexpr EngPoint kPageDone{-1, -1};

// Puts the band at the page's first band.
void start_band_walk(DeviceInstance& d);
// Steps past the band just drawn; true when it was the page's last, in which case the
// origin stays where it was.
bool next_band(DeviceInstance& d);
EngPoint band_origin(const DeviceInstance& d);

}  // namespace m3::gdrv

#pragma once
// The job settings record most tests print with: the model's postcard, portrait,
// borderless, 300 dpi, colour, one copy, as the user-interface core would hand it over.
#include "common/driver_devmode.h"

namespace m3test {

m3::DriverDevmode postcard_devmode();

}  // namespace m3test

#pragma once
// Writes a 24-bit surface to a PNG file so a test's picture can be looked at.
#include <string>

#include "engine/engine.h"

namespace engtest {

bool write_png(const SURFOBJ& surface, const std::string& path);

}  // namespace engtest

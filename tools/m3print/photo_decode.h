#pragma once
// A photo read through the picture library, upright and in sRGB, as the print runner's
// image. With the printable page known, a JPEG several times the page is decoded at the
// smallest of the decoder's reduced scales that still covers it (its long side at least
// the page's long side, its short side at least the short one), never in full.
#include <filesystem>
#include <optional>

#include "host/result.h"
#include "printrun/document.h"

namespace m3print {

[[nodiscard]] host::Result<printrun::Image24> load_photo(
    const std::filesystem::path& file, std::optional<EngSize> page = std::nullopt);

}  // namespace m3print

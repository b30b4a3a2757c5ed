#pragma once
// Writes an RGB image as an 8-bit PNG file.
#include <filesystem>
#include <optional>
#include <string>

#include "page_image.h"

namespace m3::stream {

// nullopt on success, otherwise why the file could not be written.
[[nodiscard]] std::optional<std::string> write_png(const std::filesystem::path& file, const RgbImage& image);

}  // namespace m3::stream

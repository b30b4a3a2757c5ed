#pragma once
// A JPEG photo decoded at the smallest of the decoder's reduced scales that still covers
// the printable page (its long side at least the page's long side, its short side at
// least the short one), so a photo several times the page is never decoded in full.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "printrun/document.h"

namespace m3print {

// nullopt when the file is no JPEG or no reduced scale covers the page: the caller
// decodes it in full. Otherwise the photo, or why it cannot be decoded.
std::optional<std::variant<printrun::Image24, std::string>> decode_jpeg_reduced(const std::filesystem::path& file,
                                                                                EngSize page);

}  // namespace m3print

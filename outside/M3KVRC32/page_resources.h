#pragma once
// The settings pages' resources: texts, the sample and palette bitmaps and the page
// templates (each control's identifier and kind).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "headless/headless_dialog.h"

namespace rc32 {

std::string_view page_string(int id);
// A device-independent bitmap (40-byte header and pixels), or an empty span.
std::span<const std::uint8_t> page_bitmap(int id);
// The controls of a page template (100, 200, 300, 400, 500); empty for another id.
std::vector<ui2k::Control> page_template(int template_id);

}  // namespace rc32

#pragma once
// Indexed lists of the model file: a count key "<stem>Num" and item keys "<stem>01",
// "<stem>02", ... (the index as "%02d", so the hundredth is "<stem>100"). A missing
// item key gives an all-zero item; items beyond the count are never read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/color_param.h"
#include "common/device_capability.h"
#include "common/name_slot.h"
#include "common/named_code.h"
#include "common/paper_info.h"
#include "modelspec/spec_store.h"

namespace m3::spec {

// "<stem>%02d" with the index counted from 1.
std::string item_key(std::string_view stem, int index);

// Each reads `count` items (none when count is not positive). Text and split items
// are cut to 254 characters before they are split; 16-bit items are not.
std::vector<NameSlot> read_name_slots(const Section& section, std::string_view stem, int count);
std::vector<std::int16_t> read_shorts(const Section& section, std::string_view stem, int count);
std::vector<ShortPair> read_short_pairs(const Section& section, std::string_view stem, int count);
std::vector<NamedCode> read_named_codes(const Section& section, std::string_view stem, int count);
std::vector<PaperInfo> read_paper_infos(const Section& section, std::string_view stem, int count);
std::vector<ColorParam> read_color_params(const Section& section, std::string_view stem, int count);

// The single-item splitters, for the lists above and for tests.
NamedCode parse_named_code(std::string_view text);
PaperInfo parse_paper_info(std::string_view text);
ColorParam parse_color_param(std::string_view text);
ShortPair parse_short_pair(std::string_view text);

}  // namespace m3::spec

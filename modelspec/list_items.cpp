/*
 * Turns the numbered keys of a section into vectors of fixed-layout items. Each list reader passes
 * its stem, its count and a small build function to read_list, which forms the key, looks it up,
 * cuts the text if asked and lets the build function fill the item. For a positive count the
 * vector has exactly that many items, whatever keys exist. The parsers need only the text, so they
 * also work without a section.
 */
#include "modelspec/list_items.h"

#include <cstdio>

#include "modelspec/value_forms.h"

namespace m3::spec {
namespace {

// Says whether an item's text is shortened to kItemTextLimit before it is parsed; the parser never
// sees what lies past the limit.
enum class Cut { ToItemLimit, None };

// Items start all zero; `build` fills the item of each key that exists.
template <typename Item, typename Build>
std::vector<Item> read_list(const Section& section, std::string_view stem, int count, Cut cut_mode, Build build) {
    if (count <= 0) {
        return {};
    }
    std::vector<Item> items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Key number i + 1 goes to position i even when earlier keys are missing, so a gap keeps
        // its place instead of shifting later items.
        if (const auto value = section.find(item_key(stem, i + 1))) {
            build(items[static_cast<std::size_t>(i)],
                  cut_mode == Cut::ToItemLimit ? cut(*value, kItemTextLimit) : *value);
        }
    }
    return items;
}

}  // namespace

std::string item_key(std::string_view stem, int index) {
    // Ten digits, a sign and the ending zero of a 32-bit int need 12 characters.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", index);
    return std::string(stem) + digits;
}

NamedCode parse_named_code(std::string_view text) {
    NamedCode item{};
    const auto fields = split_fields(text);
    fill_name_slot(item.Name, fields.empty() ? std::string_view() : fields[0]);
    // Index 0 is read without a test, so this relies on numbers_from returning the one number
    // asked for even when the text has no second field.
    item.Code = low16(numbers_from(fields, 1, 1)[0]);
    return item;
}

PaperInfo parse_paper_info(std::string_view text) {
    PaperInfo paper{};
    const auto fields = split_fields(text);
    fill_name_slot(paper.Name, fields.empty() ? std::string_view() : fields[0]);
    paper.Code = low16(numbers_from(fields, 1, 1)[0]);
    // Covers text fields 2 to 25: four measures, then five bordered and five borderless pairs.
    const auto n = numbers_from(fields, 2, 24);
    paper.Width = n[0];
    paper.Length = n[1];
    paper.MarginTop = n[2];
    paper.MarginBottom = n[3];
    for (std::size_t pair = 0; pair < 5; ++pair) {
        paper.Bordered[pair] = PaperPoint{n[4 + 2 * pair], n[5 + 2 * pair]};
        // Borderless pairs start at 14, after 4 + 2 * 5 numbers; pair 4 uses n[22] and n[23], the
        // end of the 24.
        paper.Borderless[pair] = PaperPoint{n[14 + 2 * pair], n[15 + 2 * pair]};
    }
    return paper;
}

ColorParam parse_color_param(std::string_view text) {
    const auto n = numbers_from(split_fields(text), 0, 3);
    // Each number keeps its low 8 bits; the last member has no field in the text and is set to 0.
    return ColorParam{low8(n[0]), low8(n[1]), low8(n[2]), 0};
}

ShortPair parse_short_pair(std::string_view text) {
    const auto n = numbers_from(split_fields(text), 0, 2);
    return ShortPair{low16(n[0]), low16(n[1])};
}

std::vector<NameSlot> read_name_slots(const Section& section, std::string_view stem, int count) {
    // The whole item text is the name; it is not split into fields as in read_named_codes.
    return read_list<NameSlot>(section, stem, count, Cut::ToItemLimit,
                               [](NameSlot& slot, std::string_view text) { fill_name_slot(slot, text); });
}

std::vector<std::int16_t> read_shorts(const Section& section, std::string_view stem, int count) {
    return read_list<std::int16_t>(section, stem, count, Cut::None,
                                   [](std::int16_t& item, std::string_view text) { item = low16(to_decimal(text)); });
}

std::vector<ShortPair> read_short_pairs(const Section& section, std::string_view stem, int count) {
    return read_list<ShortPair>(section, stem, count, Cut::ToItemLimit,
                                [](ShortPair& item, std::string_view text) { item = parse_short_pair(text); });
}

std::vector<NamedCode> read_named_codes(const Section& section, std::string_view stem, int count) {
    return read_list<NamedCode>(section, stem, count, Cut::ToItemLimit,
                                [](NamedCode& item, std::string_view text) { item = parse_named_code(text); });
}

std::vector<PaperInfo> read_paper_infos(const Section& section, std::string_view stem, int count) {
    // The name, the code and the 24 numbers, with their separators, all have to fit in the cut
    // text.
    return read_list<PaperInfo>(section, stem, count, Cut::ToItemLimit,
                                [](PaperInfo& item, std::string_view text) { item = parse_paper_info(text); });
}

std::vector<ColorParam> read_color_params(const Section& section, std::string_view stem, int count) {
    return read_list<ColorParam>(section, stem, count, Cut::ToItemLimit,
                                 [](ColorParam& item, std::string_view text) { item = parse_color_param(text); });
}

}  // namespace m3::spec

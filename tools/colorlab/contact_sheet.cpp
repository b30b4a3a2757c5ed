/*
 * Draws one labelled grid that compares the untouched thumbnail with each vivid tone and each
 * effect. The tiles are listed first, since their number sets the sheet's height; then each is
 * processed, pasted and labelled in turn. The first processing error stops the work and is
 * returned with the tile's label; an empty string means success.
 */
#include "contact_sheet.h"

#include "image_options.h"

#include <algorithm>
#include <string>
#include <vector>

namespace colorlab {
namespace {

constexpr int kColumns = 6;
constexpr int kGap = 12;
constexpr std::uint8_t kPaper = 245;

struct Tile {
    std::string label;
    PageOptions options;
    bool processed = true;
};

// Does no clipping: the tile must fit inside the sheet at this position.
void paste(RgbImage& sheet, const RgbImage& tile, int x0, int y0) {
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x) std::copy_n(tile.at(x, y), 3, sheet.at(x0 + x, y0 + y));
}

}  // namespace

std::string build_contact_sheet(const ImageLibrary& lib, const LabelFont& font, const RgbImage& thumb,
                                const PageOptions& base, RgbImage& sheet) {
    std::vector<Tile> tiles;
    tiles.push_back({"Original", base, false});
    for (int mode = 0; mode < 5; ++mode) {
        Tile t{"Vivid " + std::to_string(mode) + ": " + m3cli::kVividNames[std::size_t(mode)], base};
        t.options.settings.IP_VividTone = std::int8_t(mode);
        // Clears any effect in base, so these tiles differ only in vivid tone. The effect tiles
        // below keep base's tone.
        t.options.settings.IP_EffectType = 0;
        tiles.push_back(t);
    }
    for (int effect = 0; effect < 12; ++effect) {
        Tile t{"Effect " + std::to_string(effect) + ": " + m3cli::kEffectNames[std::size_t(effect)], base};
        t.options.settings.IP_EffectType = std::int8_t(effect);
        tiles.push_back(t);
    }
    const int label_height = font.pixel_height() * 2;
    const int cell_w = thumb.width + kGap, cell_h = thumb.height + label_height + kGap;
    // Rounds up: 18 tiles give 23 / 6 = 3 rows.
    const int rows = int(tiles.size() + kColumns - 1) / kColumns;
    sheet = picture::blank_image(kGap + kColumns * cell_w, kGap + rows * cell_h, kPaper);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // A fresh copy each time, because processing changes the picture in place.
        RgbImage picture = thumb;
        if (tiles[i].processed)
            if (std::string error = lib.process(picture, tiles[i].options); !error.empty())
                return tiles[i].label + ": " + error;
        // Tile 7 lands in column 1, row 1.
        const int x = kGap + int(i % kColumns) * cell_w, y = kGap + int(i / kColumns) * cell_h;
        paste(sheet, picture, x, y);
        font.draw(sheet, x, y + thumb.height + font.pixel_height() + font.pixel_height() / 3, tiles[i].label);
    }
    return {};
}

}  // namespace colorlab

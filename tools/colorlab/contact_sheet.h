#pragma once
// A labelled sheet of one picture under the five automatic-correction modes and the twelve
// effects, to judge the corrections side by side.
#include "label_font.h"
#include "page_pipeline.h"

namespace colorlab {

// thumb: the picture already reduced to tile size; base: the user's settings, which every
// tile starts from. "" on success.
[[nodiscard]] std::string build_contact_sheet(const ImageLibrary& lib, const LabelFont& font, const RgbImage& thumb,
                                              const PageOptions& base, RgbImage& sheet);

}  // namespace colorlab

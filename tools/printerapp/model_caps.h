#pragma once
// What the printer application offers IPP clients, read from the model library
// (M3KVSPEC.DLL, loaded through the host as the driver loads it): the papers the
// printer holds as PWG media with their margins, the media kinds as IPP media-type
// keywords, resolutions, colour, the copies range and the default image settings.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"

namespace printerapp {

struct OutputPaper {
    std::string name;        // the model file's name
    std::int16_t code = 0;   // the model's paper code
    std::string pwg;         // PWG media size name
    int width = 0;           // hundredths of a millimetre, portrait
    int length = 0;
    int margin_x = 0;        // bordered margins, hundredths of a millimetre
    int margin_y = 0;
};

struct MediaKind {
    std::string name;
    std::int16_t code = 0;
    std::string keyword;     // IPP media-type keyword
};

// The image settings of a job: the model's defaults, or a job's choice.
struct ImageSettings {
    int vivid = 0;
    int effect = 0;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    int white_balance = 0;
    int sharpening = 0;
    int noise_reduction = 0;
    std::array<int, 3> balance{};  // red, green, blue offsets
};

struct ModelCaps {
    std::string model_name;
    int default_dpi = 300;
    std::vector<int> resolutions;  // dots per inch, from the quality list
    std::vector<OutputPaper> papers;
    std::vector<MediaKind> media;
    int min_copies = 1;
    int max_copies = 1;
    bool color = true;

    std::int16_t default_paper = 0;
    std::int16_t default_media = 0;
    bool default_color = true;
    bool default_border = false;
    ImageSettings image;
    std::vector<std::array<int, 3>> palette;  // the colour-balance cells, in file order

    const OutputPaper* paper_by_pwg(std::string_view pwg) const;
    const OutputPaper* paper_by_code(std::int16_t code) const;
    const MediaKind* media_by_keyword(std::string_view keyword) const;
    const MediaKind* media_by_code(std::int16_t code) const;
};

// Reads the model library of the current host root.
host::Result<ModelCaps> load_model_caps();

// The IPP media-type keyword for a media kind's name: the registered keyword that
// fits, else a vendor keyword made from the name.
std::string media_type_keyword(std::string_view kind_name);

// A PWG self-describing size name for a paper that has no registered one.
std::string custom_pwg_name(std::string_view paper_name, int width, int length);

}  // namespace printerapp

/*
 * Turns the IPP values of a print job into the numbers the package prints with, and describes the
 * vendor attributes that carry the image settings. One table built from the model's capabilities
 * gives each attribute its kind and range; the value check reads it, and the job translation runs
 * that check before it converts a value. Nothing is kept between calls. The capabilities must hold
 * at least one resolution, and a value the model cannot print ends the translation with an error.
 */
#include "job_settings.h"

#include <charconv>

namespace printerapp {
namespace {

constexpr const char* kVivid = "m3-vivid-mode";
constexpr const char* kEffect = "m3-effect";
constexpr const char* kBrightness = "m3-brightness";
constexpr const char* kContrast = "m3-contrast";
constexpr const char* kSaturation = "m3-saturation";
constexpr const char* kBalance = "m3-color-balance";
constexpr const char* kWhiteBalance = "m3-white-balance";
constexpr const char* kSharpening = "m3-sharpening";
constexpr const char* kNoiseReduction = "m3-noise-reduction";

std::optional<int> parse_int(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading space or plus sign, and the end check refuses trailing text:
    // "12" gives 12, while "12px", " 12", "+12" and a number too big for int give nullopt.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<bool> parse_bool(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// The palette cell (from 1) whose offsets are `balance`; 0 when none is.
int balance_cell(const ModelCaps& caps, const std::array<int, 3>& balance) {
    for (std::size_t i = 0; i < caps.palette.size(); ++i) {
        // All three offsets have to match. The result is one more than the index, so palette[0] is
        // cell 1 and 0 stays free to mean no match.
        if (caps.palette[i] == balance) return static_cast<int>(i) + 1;
    }
    return 0;
}

const VendorAttribute* find_attribute(const std::vector<VendorAttribute>& all, std::string_view name) {
    for (const VendorAttribute& a : all) {
        if (name == a.name) return &a;
    }
    return nullptr;
}

}  // namespace

std::vector<VendorAttribute> vendor_attributes(const ModelCaps& caps) {
    // The ranges the image library accepts.
    std::vector<VendorAttribute> all = {
        {kVivid, VendorKind::Range, 0, 4},          {kEffect, VendorKind::Range, 0, 11},
        {kBrightness, VendorKind::Range, -128, 127}, {kContrast, VendorKind::Range, -128, 127},
        {kSaturation, VendorKind::Range, -128, 127},
    };
    // Cells count from 1, so a palette of 25 gives the range 1 to 25. Without a palette the
    // attribute is left out, and check_vendor_value refuses it as unknown.
    if (!caps.palette.empty()) all.push_back({kBalance, VendorKind::Range, 1, static_cast<int>(caps.palette.size())});
    all.push_back({kWhiteBalance, VendorKind::Boolean, 0, 1});
    all.push_back({kSharpening, VendorKind::Range, 0, 4});
    all.push_back({kNoiseReduction, VendorKind::Boolean, 0, 1});
    return all;
}

std::string vendor_default(const ModelCaps& caps, std::string_view name) {
    const ImageSettings& d = caps.image;
    auto flag = [](int v) { return std::string(v != 0 ? "true" : "false"); };
    if (name == kVivid) return std::to_string(d.vivid);
    if (name == kEffect) return std::to_string(d.effect);
    if (name == kBrightness) return std::to_string(d.brightness);
    if (name == kContrast) return std::to_string(d.contrast);
    if (name == kSaturation) return std::to_string(d.saturation);
    if (name == kBalance) {
        const int cell = balance_cell(caps, d.balance);
        // When the default offsets are no palette cell, the middle cell stands in: with 25 cells,
        // (25 + 1) / 2 = 13.
        return std::to_string(cell != 0 ? cell : static_cast<int>(caps.palette.size() + 1) / 2);
    }
    if (name == kWhiteBalance) return flag(d.white_balance);
    if (name == kSharpening) return std::to_string(d.sharpening);
    if (name == kNoiseReduction) return flag(d.noise_reduction);
    return {};
}

std::optional<std::string> check_vendor_value(const ModelCaps& caps, std::string_view name, std::string_view value) {
    // The table needs a local of its own, because find_attribute returns a pointer into it.
    const auto all = vendor_attributes(caps);
    const VendorAttribute* a = find_attribute(all, name);
    if (a == nullptr) return "unknown attribute " + std::string(name);
    if (a->kind == VendorKind::Boolean) {
        if (!parse_bool(value)) return std::string(name) + ": \"" + std::string(value) + "\" is not true or false";
        return std::nullopt;
    }
    const auto n = parse_int(value);
    if (!n || *n < a->low || *n > a->high) {
        return std::string(name) + ": \"" + std::string(value) + "\" is not a number from " + std::to_string(a->low) +
               " to " + std::to_string(a->high);
    }
    return std::nullopt;
}

host::Result<PrintSettings> settings_for(const ModelCaps& caps, const JobRequest& request) {
    PrintSettings s;
    const OutputPaper* paper =
        request.media_size.empty() ? caps.paper_by_code(caps.default_paper) : caps.paper_by_pwg(request.media_size);
    if (paper == nullptr) return host::Error{"media \"" + request.media_size + "\" is not a paper the printer holds"};
    s.paper = paper->code;

    if (request.media_type.empty()) {
        s.media = caps.default_media;
    } else if (const MediaKind* kind = caps.media_by_keyword(request.media_type)) {
        s.media = kind->code;
    } else {
        return host::Error{"media-type \"" + request.media_type + "\" is not a media kind of the printer"};
    }

    // The first resolution is the default when the job gives none, so the list must not be empty;
    // load_model_caps puts in the model's default when it finds none.
    s.quality = caps.resolutions.front();
    if (request.resolution != 0) {
        bool known = false;
        for (int dpi : caps.resolutions) known = known || dpi == request.resolution;
        if (!known) return host::Error{"printer-resolution " + std::to_string(request.resolution) + "dpi is not offered"};
        s.quality = request.resolution;
    }

    if (request.copies < caps.min_copies || request.copies > caps.max_copies) {
        return host::Error{"copies " + std::to_string(request.copies) + " is outside " + std::to_string(caps.min_copies) +
                           " to " + std::to_string(caps.max_copies)};
    }
    s.copies = request.copies;
    s.color = caps.color && !request.monochrome;

    // The picture fills a borderless sheet (cropped about its centre) and fits inside a
    // bordered one; "fit" asks to see all of it, which this printer can only do with its
    // border.
    s.keep_aspect = true;
    // Only zero margins together with a scaling other than Fit print borderless.
    s.border = !request.zero_margins || request.scaling == Scaling::Fit;

    // The reversed values 5 and 6 join 4 and 3, since PageOrientation tells only portrait from
    // landscape. 0, for not given, and other values become Auto.
    switch (request.orientation) {
        case 3:
        case 6: s.orientation = PageOrientation::Portrait; break;
        case 4:
        case 5: s.orientation = PageOrientation::Landscape; break;
        default: s.orientation = PageOrientation::Auto; break;
    }
    // A raster page is laid out by the client already: it goes as it comes.
    if (request.raster) s.orientation = PageOrientation::Auto;

    // Attributes the job does not name keep the model's defaults.
    s.image = caps.image;
    for (const auto& [name, value] : request.vendor) {
        // This has to come before the conversion: after it the value is a flag or a number in
        // range, so value_or(0) never supplies its 0, and the palette index number - 1 stays
        // inside the palette, cell 1 giving palette[0].
        if (auto error = check_vendor_value(caps, name, value)) return host::Error{*error};
        const int number = parse_bool(value) ? (*parse_bool(value) ? 1 : 0) : parse_int(value).value_or(0);
        if (name == kVivid) s.image.vivid = number;
        else if (name == kEffect) s.image.effect = number;
        else if (name == kBrightness) s.image.brightness = number;
        else if (name == kContrast) s.image.contrast = number;
        else if (name == kSaturation) s.image.saturation = number;
        else if (name == kBalance) s.image.balance = caps.palette[static_cast<std::size_t>(number - 1)];
        else if (name == kWhiteBalance) s.image.white_balance = number;
        else if (name == kSharpening) s.image.sharpening = number;
        else if (name == kNoiseReduction) s.image.noise_reduction = number;
    }
    return s;
}

}  // namespace printerapp

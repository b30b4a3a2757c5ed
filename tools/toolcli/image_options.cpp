/*
 * Turns an R,G,B text into three offsets by cutting one piece off the front per pass, and for
 * option callbacks turns a failed parse into a usage error.
 */
#include "image_options.h"

#include <charconv>

#include "tool_cli.h"

namespace m3cli {

std::optional<std::array<int, 3>> parse_balance(std::string_view text) {
    std::array<int, 3> rgb{};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto comma = text.find(',');
        // The first two pieces need a comma after them and the last must have none, so "1,2" fails
        // on the second pass and "1,2,3,4" on the third.
        if ((k < 2) != (comma != std::string_view::npos)) return std::nullopt;
        const std::string_view part = k < 2 ? text.substr(0, comma) : text;
        int value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || error != std::errc{} || end != part.data() + part.size() || value < -128 || value > 127) {
            return std::nullopt;
        }
        rgb[k] = value;
        text = k < 2 ? text.substr(comma + 1) : std::string_view{};
    }
    return rgb;
}

std::array<int, 3> balance_or_refuse(const std::string& option, const std::string& text) {
    auto rgb = parse_balance(text);
    if (!rgb) refuse(option, "\"" + text + "\" is not R,G,B with each from -128 to 127");
    return *rgb;
}

}  // namespace m3cli

/*
 * Cuts a code-page text to a byte limit by dropping UTF-16 units from one end and converting back
 * until the result fits. The narrow length is measured again after each cut, because the bytes per
 * character depend on the codec. A text that already fits is returned as it is, with no round
 * trip.
 */
#include "bandconv/text_trim.h"

#include <algorithm>

#include "host/codepage.h"

namespace bandconv {
namespace {

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

const TextCodec& ansi_codec() {
    static const TextCodec codec{[](std::string_view t) { return host::ansi_to_utf16(t); },
                                 [](std::u16string_view t) { return host::utf16_to_ansi(t); }};
    return codec;
}

std::optional<std::string> fit_text(std::string_view text, std::int64_t buffer_size, Keep keep, const TextCodec& codec) {
    if (buffer_size < 1) return std::nullopt;
    const std::size_t limit = static_cast<std::size_t>(buffer_size - 1);
    if (text.size() <= limit) return std::string(text);
    std::u16string wide = codec.to_wide(text);
    std::string narrow = codec.to_narrow(wide);
    // Drop at least half the excess at a time (each character is at least one byte), and
    // never half of a surrogate pair.
    while (narrow.size() > limit && !wide.empty()) {
        // At two bytes a unit, dropping 5 units for an excess of 10 removes just enough; the
        // minimum of 1 keeps the loop moving when the excess is 1.
        std::size_t drop = std::max<std::size_t>(1, (narrow.size() - limit) / 2);
        drop = std::min(drop, wide.size());
        if (keep == Keep::Leading) {
            std::size_t cut = wide.size() - drop;
            // A cut between the halves of a pair moves outward, so the whole pair goes.
            if (cut > 0 && cut < wide.size() && is_low_surrogate(wide[cut]) && is_high_surrogate(wide[cut - 1])) --cut;
            wide.erase(cut);
        } else {
            std::size_t cut = drop;
            if (cut < wide.size() && is_low_surrogate(wide[cut]) && is_high_surrogate(wide[cut - 1])) ++cut;
            wide.erase(0, cut);
        }
        narrow = codec.to_narrow(wide);
    }
    if (narrow.size() > limit) return std::string();
    return narrow;
}

}  // namespace bandconv

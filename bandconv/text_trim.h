#pragma once
// StringLeft32 and StringRight32: the longest leading or trailing part of an ANSI text
// that fits a buffer, cut only between characters. The cut is made on the wide form of
// the text, so a double-byte character is never split.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bandconv {

// How texts convert between the code page and wide characters (the host's ANSI code page
// unless a test gives another one).
struct TextCodec {
    std::function<std::u16string(std::string_view)> to_wide;
    std::function<std::string(std::u16string_view)> to_narrow;
};
const TextCodec& ansi_codec();

enum class Keep { Leading, Trailing };

// The part of `text` to keep for an output buffer of `buffer_size` bytes, the
// terminating zero included (so at most buffer_size - 1 text bytes); nullopt when not
// even the zero fits.
std::optional<std::string> fit_text(std::string_view text, std::int64_t buffer_size, Keep keep,
                                    const TextCodec& codec = ansi_codec());

}  // namespace bandconv

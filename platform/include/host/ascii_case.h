#pragma once
// ASCII letter case, the one rule for every name the host and the tools compare without
// regard to case (file names, printer names, model list names): a to z fold onto A to Z,
// every other unit stays as it is.
#include <string_view>

namespace host {

template <typename Char>
constexpr Char ascii_upper(Char c) noexcept {
    return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

template <typename Char>
constexpr bool equal_ignoring_ascii_case(std::basic_string_view<Char> a,
                                         std::basic_string_view<Char> b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_upper(a[i]) != ascii_upper(b[i]))
            return false;
    }
    return true;
}

constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
    return equal_ignoring_ascii_case<char>(a, b);
}
constexpr bool equal_ignoring_ascii_case(std::u16string_view a, std::u16string_view b) noexcept {
    return equal_ignoring_ascii_case<char16_t>(a, b);
}

}  // namespace host

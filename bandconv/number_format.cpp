/*
 * Formats a decimal text by working on its digit characters, so no numeric type limits its length
 * or precision. The sign is taken off first, the digits are checked, rounded and grouped, and the
 * sign is put back last.
 */
#include "bandconv/number_format.h"

#include <cctype>

namespace bandconv {

std::optional<std::string> format_number(std::string_view number) {
    bool negative = false;
    if (!number.empty() && number.front() == '-') {
        negative = true;
        number.remove_prefix(1);
    }
    const std::size_t dot = number.find('.');
    const std::string_view whole = number.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : number.substr(dot + 1);
    const auto digits = [](std::string_view s) {
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    };
    // One side of the point may be empty: "5." and ".5" pass, "." alone does not.
    if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction)) return std::nullopt;

    // Two decimals, rounded half up.
    std::string w(whole.empty() ? "0" : whole);
    std::string f(fraction.substr(0, 2));
    while (f.size() < 2) f.push_back('0');
    if (fraction.size() > 2 && fraction[2] >= '5') {
        // Joining both parts lets a carry cross the point: "9.995" gives "999", then "000", gains
        // a leading 1 and splits into "10" and "00".
        std::string all = w + f;
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0 && all[static_cast<std::size_t>(i)] == '9'; --i) all[static_cast<std::size_t>(i)] = '0';
        if (i < 0) all.insert(all.begin(), '1');
        else ++all[static_cast<std::size_t>(i)];
        w = all.substr(0, all.size() - 2);
        f = all.substr(all.size() - 2);
    }
    std::size_t lead = w.find_first_not_of('0');
    w = lead == std::string::npos ? "0" : w.substr(lead);
    std::string grouped;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (i > 0 && (w.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(w[i]);
    }
    // Tested after rounding, so "-0.004" becomes "0.00" without a sign.
    const bool zero = w == "0" && f == "00";
    return (negative && !zero ? "-" : "") + grouped + "." + f;
}

}  // namespace bandconv

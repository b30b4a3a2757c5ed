#pragma once
// Stream bytes shown in messages and listings: printable ASCII as is, every other byte
// as \xNN, long texts cut.
#include <cstdio>
#include <string>
#include <string_view>

namespace m3::stream {

inline std::string printable(std::string_view bytes, std::size_t max_bytes = 80) {
    std::string out;
    char hex[8];
    for (std::size_t i = 0; i < bytes.size() && i < max_bytes; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (bytes.size() > max_bytes) out += "...";
    return out;
}

}  // namespace m3::stream

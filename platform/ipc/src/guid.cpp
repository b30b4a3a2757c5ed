/*
 * Makes random identifiers and converts them between fields, bytes and text. Byte order is fixed
 * by shifts, not by copying memory, so the 16-byte form is the same on any processor.
 */
#include "ipc/guid.h"

#include <cstdio>
#include <random>

#include <sys/random.h>

namespace ipc {

Guid new_guid() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        // getrandom may return fewer bytes than asked, so the loop continues from `got`; an error
        // ends it and the fallback then overwrites all 16 bytes.
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got < bytes.size()) {  // no kernel source: still unique enough for one host
        std::random_device device;
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(device());
        }
    }
    Guid guid = guid_from_bytes(bytes);
    // Puts the version in the top four bits: 0xABCD becomes 0x4BCD.
    guid.data3 = static_cast<std::uint16_t>((guid.data3 & 0x0FFF) | 0x4000);
    // Sets the top two bits to binary 10 for the variant: 0xFF becomes 0xBF.
    guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3F) | 0x80);
    return guid;
}

std::array<std::uint8_t, 16> to_bytes(const Guid& guid) {
    std::array<std::uint8_t, 16> b{};
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(guid.data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[4 + i] = static_cast<std::uint8_t>(guid.data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[6 + i] = static_cast<std::uint8_t>(guid.data3 >> (8 * i));
    for (int i = 0; i < 8; ++i) b[8 + i] = guid.data4[i];
    return b;
}

Guid guid_from_bytes(std::span<const std::uint8_t, 16> b) {
    Guid g;
    g.data1 = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
              static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    g.data2 = static_cast<std::uint16_t>(b[4] | b[5] << 8);
    g.data3 = static_cast<std::uint16_t>(b[6] | b[7] << 8);
    for (int i = 0; i < 8; ++i) g.data4[i] = b[8 + i];
    return g;
}

std::string format_guid(const Guid& g) {
    // The text takes 36 characters plus the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

}  // namespace ipc

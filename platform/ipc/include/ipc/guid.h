#pragma once
// 16-byte identifiers in the platform's GUID layout: a 32-bit field, two 16-bit fields and
// eight bytes, the integers little-endian in the 16-byte form.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ipc {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    bool operator==(const Guid&) const = default;
};

// A new random identifier (version 4, variant 1) from the system's random source.
Guid new_guid();

std::array<std::uint8_t, 16> to_bytes(const Guid& guid);
Guid guid_from_bytes(std::span<const std::uint8_t, 16> bytes);

// "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x": lower case, no braces.
std::string format_guid(const Guid& guid);

}  // namespace ipc

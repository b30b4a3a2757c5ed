#pragma once
// Texts and bitmaps of the resource module the core hands the pages (ResourceModule of
// the sheet context), looked up by identifier: through the window system's resource
// tables when the module has one, else through the stand-in exports below.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ui2k {

// The resource module's exports.
using LoadResourceStringFn = int (*)(int id, char* buffer, int size);  // 8-bit text; its length, 0 when absent
using LoadResourceBitmapFn = int (*)(int id, const std::uint8_t** bits, std::size_t* size);  // 1 when found

// The string, converted from the system code page; empty when the module has none.
std::u16string resource_string(void* module, int id);
// A device-independent bitmap: its 40-byte header and pixels, or nullopt.
std::optional<std::span<const std::uint8_t>> resource_bitmap(void* module, int id);

std::u16string widen(std::string_view ansi);
// The directory of M3KVUI2K itself with its trailing backslash, where the model's help
// file and image library lie; empty when the module lies outside the host root.
std::u16string own_directory();
std::string narrow(std::u16string_view text);

}  // namespace ui2k

#pragma once
// Conversion between the system's ANSI code page and UTF-16.
//
// The ANSI code page is a host setting: 1252 (Western European) by default, 1251
// (Cyrillic) selectable. Characters a code page cannot represent become '?' one way
// and U+FFFD never appears: every byte of a single-byte code page maps to a unit.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/api.h"

namespace host {

HOST_API std::uint32_t ansi_code_page() noexcept;
// Returns false (and keeps the current page) for a code page the host does not have.
HOST_API bool set_ansi_code_page(std::uint32_t code_page) noexcept;
HOST_API bool is_supported_code_page(std::uint32_t code_page) noexcept;

// The UTF-16 unit of one byte in a code page (ANSI when code_page is 0).
HOST_API char16_t code_page_to_unit(std::uint8_t byte, std::uint32_t code_page = 0) noexcept;

HOST_API std::u16string ansi_to_utf16(std::string_view text);
HOST_API std::string utf16_to_ansi(std::u16string_view text);

// UTF-8 for host-side text (paths on the host file system, terminal output).
HOST_API std::string utf16_to_utf8(std::u16string_view text);
HOST_API std::u16string utf8_to_utf16(std::string_view text);

}  // namespace host

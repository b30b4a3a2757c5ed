/*
 * Converts text between the single-byte code pages 1252 and 1251, UTF-16 and UTF-8. One atomic,
 * shared by the whole process, holds the current ANSI code page, and page number 0 stands for it
 * in lookups. Decoding a byte is a table lookup or an offset, and encoding searches that same
 * mapping backwards, so the two directions agree. The string conversions report no errors: a unit
 * outside the page becomes '?', and a lone surrogate or stray UTF-8 byte becomes U+FFFD.
 */
#include "host/codepage.h"

#include <array>
#include <atomic>

namespace host {
namespace {

// Bytes 0x80..0x9F of code page 1252; the rest of its upper half equals Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes 0x80..0xBF of code page 1251; 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Written only by set_ansi_code_page after its check, so a reader sees 1252 or 1251.
std::atomic<std::uint32_t> g_ansi_code_page{1252};

// Numbers other than 0 pass through unchecked; the switch in code_page_to_unit gives unknown ones
// a meaning.
std::uint32_t resolve(std::uint32_t code_page) {
    return code_page == 0 ? g_ansi_code_page.load() : code_page;
}

// The byte that stands for a unit in a code page, or -1.
int unit_to_byte(char16_t unit, std::uint32_t code_page) {
    if (unit < 0x80) {
        return unit;
    }
    // Tries the upper 128 bytes in turn. U+20AC is found at 0x80 in page 1252 but at 0x88 in 1251;
    // U+0410 has no byte in 1252 and gives -1.
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (code_page_to_unit(static_cast<std::uint8_t>(b), code_page) == unit) {
            return b;
        }
    }
    return -1;
}

}  // namespace

std::uint32_t ansi_code_page() noexcept { return g_ansi_code_page.load(); }

bool is_supported_code_page(std::uint32_t code_page) noexcept {
    return code_page == 1252 || code_page == 1251;
}

bool set_ansi_code_page(std::uint32_t code_page) noexcept {
    // Page 0 is refused too, so the current page can never refer to itself. A refusal leaves the
    // setting as it was.
    if (!is_supported_code_page(code_page)) {
        return false;
    }
    g_ansi_code_page = code_page;
    return true;
}

char16_t code_page_to_unit(std::uint8_t byte, std::uint32_t code_page) noexcept {
    if (byte < 0x80) {
        return byte;
    }
    switch (resolve(code_page)) {
        case 1251:
            // The letters from 0xC0 up are contiguous: 0xE0 gives 0x0410 + 0x20 = U+0430.
            return byte >= 0xC0 ? static_cast<char16_t>(0x0410 + (byte - 0xC0))
                                : kCp1251High[byte - 0x80];
        // Serves 1252 and also any unsupported number, so decoding has no failure case.
        default:
            return byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<char16_t>(byte);
    }
}

std::u16string ansi_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(code_page_to_unit(static_cast<std::uint8_t>(c)));
    }
    return out;
}

std::string utf16_to_ansi(std::u16string_view text) {
    // Read once, so that a page change on another thread cannot split one string between two
    // pages.
    const std::uint32_t page = ansi_code_page();
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text) {
        const int b = unit_to_byte(unit, page);
        // One byte goes out per unit, so a surrogate pair becomes two question marks.
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step of i skips
            // the low half, which would otherwise be seen as a lone surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;  // a lone surrogate
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<std::uint8_t>(text[i]);
        // These defaults stand when no branch below matches: one byte is consumed and replaced, so
        // the loop always advances and decoding resumes at the very next byte.
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        auto cont = [&](std::size_t k) {
            return i + k < text.size() && (static_cast<std::uint8_t>(text[i + k]) & 0xC0) == 0x80;
        };
        // Has no bounds check of its own; call it only for a position that cont has accepted.
        auto bits = [&](std::size_t k) { return static_cast<std::uint8_t>(text[i + k]) & 0x3Fu; };
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0 && cont(1)) {
            cp = ((b0 & 0x1Fu) << 6) | bits(1);
            len = 2;
        } else if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
            cp = ((b0 & 0x0Fu) << 12) | (bits(1) << 6) | bits(2);
            len = 3;
        } else if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
            cp = ((b0 & 0x07u) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            // The four-byte form can hold values up to 0x1FFFFF, beyond the last code point.
            out.push_back(static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp));
        }
    }
    return out;
}

}  // namespace host

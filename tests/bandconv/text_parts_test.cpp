// Cutting texts in a double-byte code page: no character is ever split. The host's
// code pages are single-byte, so the test brings a small double-byte one: bytes 0x81 to
// 0x9F lead a two-byte character.
#include <gtest/gtest.h>

#include "bandconv/text_trim.h"

namespace bandconv {
namespace {

// Both directions are needed, because a cut text must come back as the same bytes it went in as.
const TextCodec& double_byte() {
    static const TextCodec codec{
        [](std::string_view t) {
            std::u16string w;
            for (std::size_t i = 0; i < t.size(); ++i) {
                const auto b = static_cast<unsigned char>(t[i]);
                // A lead byte with nothing after it becomes a character of its own, which keeps
                // ++i below from running past the end.
                if (b >= 0x81 && b <= 0x9F && i + 1 < t.size()) {
                    // The pair 0x82 0xA0 gives 0x4E00 + 0x100 + 0xA0 = 0x4FA0, above every single
                    // byte value, so the way back can tell the two kinds apart.
                    w.push_back(static_cast<char16_t>(0x4E00 + ((b - 0x81) << 8) + static_cast<unsigned char>(t[++i])));
                } else {
                    w.push_back(b);
                }
            }
            return w;
        },
        [](std::u16string_view w) {
            std::string t;
            for (char16_t c : w) {
                if (c >= 0x4E00) {
                    // 0x4FA0 - 0x4E00 is 0x1A0: its high part, 1, gives back 0x82 and its low part
                    // 0xA0.
                    t.push_back(static_cast<char>(0x81 + ((c - 0x4E00) >> 8)));
                    t.push_back(static_cast<char>((c - 0x4E00) & 0xFF));
                } else {
                    t.push_back(static_cast<char>(c));
                }
            }
            return t;
        }};
    return codec;
}

// buffer counts the terminating zero, so the text itself has buffer - 1 bytes.
struct Case {
    const char* text;
    std::int64_t buffer;
    const char* leading;
    const char* trailing;
};

class DoubleByte : public testing::TestWithParam<Case> {};

// A buffer of 4 leaves three bytes for two-byte characters, so one whole character stays and the
// third byte goes unused. With 2 not even one fits, and the result is an empty text rather than a
// failure.
TEST_P(DoubleByte, NeverSplitsACharacter) {
    const Case& c = GetParam();
    EXPECT_EQ(fit_text(c.text, c.buffer, Keep::Leading, double_byte()), c.leading);
    EXPECT_EQ(fit_text(c.text, c.buffer, Keep::Trailing, double_byte()), c.trailing);
}

// "\x82\xA0" and "\x83\xA1" are two characters of two bytes each.
INSTANTIATE_TEST_SUITE_P(Texts, DoubleByte,
                         testing::Values(Case{"\x82\xA0\x83\xA1", 5, "\x82\xA0\x83\xA1", "\x82\xA0\x83\xA1"},
                                         Case{"\x82\xA0\x83\xA1", 4, "\x82\xA0", "\x83\xA1"},
                                         Case{"\x82\xA0\x83\xA1", 3, "\x82\xA0", "\x83\xA1"},
                                         Case{"\x82\xA0\x83\xA1", 2, "", ""},
                                         Case{"a\x82\xA0" "b", 3, "a", "b"},
                                         Case{"a\x82\xA0" "b", 4, "a\x82\xA0", "\x82\xA0" "b"},
                                         Case{"\x82\xA0xyz\x83\xA1", 6, "\x82\xA0xyz", "xyz\x83\xA1"},
                                         Case{"\x82\xA0xyz\x83\xA1", 5, "\x82\xA0xy", "yz\x83\xA1"}));

// One byte holds just the zero and gives an empty text; no bytes at all is a failure.
TEST(TextParts, NoRoomForTheZeroIsRefused) {
    EXPECT_FALSE(fit_text("abc", 0, Keep::Leading));
    EXPECT_EQ(fit_text("abc", 1, Keep::Trailing), "");
}

TEST(TextParts, SurrogatePairsStayWhole) {
    // S and s stand for the two halves of one surrogate pair, one byte each, so byte counts and
    // UTF-16 unit counts agree.
    const TextCodec utf16_as_bytes{[](std::string_view t) {
                                       std::u16string w;
                                       for (char c : t) w.push_back(c == 'S' ? u'\xD83D' : c == 's' ? u'\xDE00' : static_cast<char16_t>(c));
                                       return w;
                                   },
                                   [](std::u16string_view w) {
                                       std::string t;
                                       for (char16_t c : w) t.push_back(c == u'\xD83D' ? 'S' : c == u'\xDE00' ? 's' : static_cast<char>(c));
                                       return t;
                                   }};
    // Three bytes would take abS and leave half a pair, so the cut moves back to ab.
    EXPECT_EQ(fit_text("abSs", 4, Keep::Leading, utf16_as_bytes), "ab");
    EXPECT_EQ(fit_text("Ssab", 4, Keep::Trailing, utf16_as_bytes), "ab");
}

}  // namespace
}  // namespace bandconv

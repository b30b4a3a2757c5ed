/*
 * Checks the host's conversions between ANSI bytes, UTF-16 and UTF-8. The ANSI functions take no
 * page argument and use the current code page, which is shared state: the table test switches it
 * for each case and puts 1252 back, and the tests after it count on that page.
 */
#include <gtest/gtest.h>

#include "host/codepage.h"

namespace {

struct CodePageCase {
    std::uint32_t code_page;
    std::uint8_t byte;
    char16_t unit;
};

class CodePageTest : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageTest, ByteMapsToUnitAndBack) {
    const auto c = GetParam();
    ASSERT_TRUE(host::set_ansi_code_page(c.code_page));
    const std::string byte(1, static_cast<char>(c.byte));
    // Both directions are checked against the same table row, so a mapping that is right one way
    // only still fails.
    EXPECT_EQ(host::ansi_to_utf16(byte), std::u16string(1, c.unit));
    EXPECT_EQ(host::utf16_to_ansi(std::u16string(1, c.unit)), byte);
    // Without this, a 1251 case would leave its page behind for the tests that expect 1252.
    host::set_ansi_code_page(1252);
}

INSTANTIATE_TEST_SUITE_P(Tables, CodePageTest,
                         ::testing::Values(CodePageCase{1252, 'A', u'A'},
                                           CodePageCase{1252, 0x80, u'\u20AC'},  // euro sign
                                           CodePageCase{1252, 0x9F, u'\u0178'},
                                           CodePageCase{1252, 0xE9, u'\u00E9'},
                                           CodePageCase{1251, 0xC0, u'\u0410'},
                                           CodePageCase{1251, 0xFF, u'\u044F'},
                                           CodePageCase{1251, 0xA8, u'\u0401'}),
                         [](const auto& info) {
                             // Builds names such as cp1252_byte128, which differ for each pair of
                             // page and byte.
                             return "cp" + std::to_string(info.param.code_page) + "_byte" +
                                    std::to_string(info.param.byte);
                         });

TEST(CodePage, DefaultsTo1252AndRefusesUnknownPages) {
    EXPECT_EQ(host::ansi_code_page(), 1252u);
    // A refused page must leave the current one in force, hence the second look at 1252.
    EXPECT_FALSE(host::set_ansi_code_page(65001));
    EXPECT_EQ(host::ansi_code_page(), 1252u);
}

TEST(CodePage, UnmappableUnitsBecomeQuestionMarks) {
    EXPECT_EQ(host::utf16_to_ansi(u"a\u4E00b"), "a?b");
}

TEST(CodePage, Utf8RoundTripKeepsSurrogatePairs) {
    // The last character lies above U+FFFF: two units in UTF-16, but a single four-byte sequence
    // in UTF-8.
    const std::u16string text = u"Photo \u00E9t\u00E9 \U0001F4F7";
    EXPECT_EQ(host::utf8_to_utf16(host::utf16_to_utf8(text)), text);
}

}  // namespace

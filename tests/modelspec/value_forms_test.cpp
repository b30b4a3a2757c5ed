/*
 * Checks how the text fields of a model file turn into numbers, field lists and fixed name slots.
 * The decimal, hexadecimal and splitting rules each run a table of inputs and expected results
 * through one parameterised test, which prints the input on a mismatch. Narrowing, filling up with
 * zeros and the name slot have plain tests, and the slot is also read as raw bytes because its
 * layout matters as well as its name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "modelspec/value_forms.h"

namespace {

using namespace m3::spec;

struct DecimalCase {
    const char* text;
    std::int32_t value;
};

class DecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTest, Converts) { EXPECT_EQ(to_decimal(GetParam().text), GetParam().value) << GetParam().text; }

// Leading blanks are skipped, one sign is taken, and reading stops at the first character that is
// no digit, so 0x10 gives 0. Text without digits gives 0, not an error, and a value beyond 32 bits
// stops at the nearer limit.
INSTANTIATE_TEST_SUITE_P(
    Values, DecimalTest,
    ::testing::Values(DecimalCase{"42", 42}, DecimalCase{"  5", 5}, DecimalCase{"-4", -4}, DecimalCase{"+7", 7},
                      DecimalCase{"12abc", 12}, DecimalCase{"0x10", 0}, DecimalCase{"abc", 0}, DecimalCase{"", 0},
                      DecimalCase{"-", 0}, DecimalCase{"- 5", 0}, DecimalCase{"5 6", 5},
                      DecimalCase{"2147483647", 2147483647}, DecimalCase{"-2147483648", INT32_MIN},
                      DecimalCase{"99999999999", INT32_MAX}, DecimalCase{"-99999999999", INT32_MIN},
                      DecimalCase{"000000000000000000000012", 12}));

TEST(NarrowFieldTest, KeepsTheLowBits) {
    EXPECT_EQ(low16(65538), 2);
    EXPECT_EQ(low16(-4), -4);
    // 40000 is too large for a signed 16-bit field, so the same bits read as -25536.
    EXPECT_EQ(low16(40000), static_cast<std::int16_t>(40000 - 65536));
    EXPECT_EQ(low8(256), 0);
    EXPECT_EQ(low8(-1), 255);
}

struct HexCase {
    const char* text;
    std::optional<std::uint32_t> value;
};

class HexTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexTest, Converts) { EXPECT_EQ(to_hex(GetParam().text), GetParam().value) << GetParam().text; }

// The prefix must be a lowercase 0x at the very start with a hex digit behind it, or there is no
// value, which differs from a value of 0. At most eight digits count, so the ninth of 0x123456789
// is dropped.
INSTANTIATE_TEST_SUITE_P(
    Values, HexTest,
    ::testing::Values(HexCase{"0x1", 1u}, HexCase{"0x00000001", 1u}, HexCase{"0xaBcD", 0xABCDu},
                      HexCase{"0x444C5050", 0x444C5050u}, HexCase{"0x123456789", 0x12345678u},
                      HexCase{"0xFFFFFFFF", 0xFFFFFFFFu}, HexCase{"0x12zz", 0x12u},
                      HexCase{"0X10", std::nullopt}, HexCase{"10", std::nullopt}, HexCase{"0x", std::nullopt},
                      HexCase{" 0x1", std::nullopt}, HexCase{"0xg", std::nullopt}, HexCase{"", std::nullopt}));

struct SplitCase {
    const char* text;
    std::vector<std::string> fields;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsLikeATokenScanner) {
    std::vector<std::string> got;
    for (auto f : split_fields(GetParam().text)) {
        got.emplace_back(f);
    }
    EXPECT_EQ(got, GetParam().fields) << GetParam().text;
}

// A run of commas separates only once, so empty fields vanish and later ones move down, while
// blanks stay part of their field.
INSTANTIATE_TEST_SUITE_P(Values, SplitTest,
                         ::testing::Values(SplitCase{"1,,2", {"1", "2"}}, SplitCase{",,a,b,", {"a", "b"}},
                                           SplitCase{"", {}}, SplitCase{",,,", {}},
                                           SplitCase{" 1 , 2", {" 1 ", " 2"}}, SplitCase{"name", {"name"}}));

TEST(NumbersTest, MissingFieldsAreZero) {
    const auto fields = split_fields("x,5,-6");
    EXPECT_EQ(numbers_from(fields, 1, 4), (std::vector<std::int32_t>{5, -6, 0, 0}));
}

TEST(NameSlotTest, HoldsLengthTextAndZeroFill) {
    m3::NameSlot slot;
    // A nonzero pattern goes in first, so a byte that the fill leaves alone cannot pass for a
    // zero.
    std::memset(&slot, 0xAA, sizeof slot);
    fill_name_slot(slot, "A4");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&slot);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 'A');
    EXPECT_EQ(bytes[2], '4');
    for (std::size_t i = 3; i < sizeof slot; ++i) {
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }
    EXPECT_EQ(m3::name_of(slot), "A4");
}

TEST(NameSlotTest, CutsAt254AndKeepsATerminator) {
    m3::NameSlot slot;
    fill_name_slot(slot, std::string(300, 'n'));
    EXPECT_EQ(slot.Length, 254);
    EXPECT_EQ(slot.Text[253], 'n');
    EXPECT_EQ(slot.Text[254], '\0');
    EXPECT_EQ(m3::name_of(slot).size(), 254u);
}

TEST(NameSlotTest, ReadingAForeignSlotStaysInside) {
    m3::NameSlot slot;
    std::memset(&slot, 'x', sizeof slot);  // no terminator, length byte 'x' (120)
    EXPECT_EQ(m3::name_of(slot).size(), 120u);
    // 255 is one above the longest name, so the length is held at 254. A zero inside the text ends
    // the name earlier still, as at index 3 below.
    slot.Length = 255;
    EXPECT_EQ(m3::name_of(slot).size(), 254u);
    slot.Text[3] = '\0';
    EXPECT_EQ(m3::name_of(slot), "xxx");
}

}  // namespace

/*
 * Pins down how model text becomes sections and entries. Most cases parse a few lines with
 * store_of and look up one key in one section, so cleaning of lines, recognition of headers and
 * matching of names are tested together through the result. The later tests look at the parsed
 * store itself: the order of its entries, and the difference between no store and an empty one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "modelspec/spec_store.h"
#include "store_fixture.h"

namespace {

using m3test::parse_text;
using m3test::store_of;

struct LookupCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    // An empty string is different from nullopt: K= is an entry whose value is empty.
    std::optional<std::string> value;  // nullopt: the key is absent
};

class StoreLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(StoreLookupTest, FindsWhatTheLineRulesFile) {
    const LookupCase& c = GetParam();
    const auto store = store_of(c.text);
    const m3::spec::Section* section = store.section(c.section);
    std::optional<std::string> found;
    // A missing section and a missing key both end as nullopt, so the cases do not tell them
    // apart.
    if (section != nullptr) {
        if (auto v = section->find(c.key)) {
            found = std::string(*v);
        }
    }
    EXPECT_EQ(found, c.value) << c.what;
}

// Control characters turn into blanks before trailing blanks are cut: a tab inside a value
// survives as a blank, one at the end disappears. Blanks elsewhere count, so "Copies " and
// "Copies" are different keys. A bracketed line that fails as a header does not close the open
// section, which is why K=1 after "[GUISetting] ; pages" is found in A. Tests are named by index
// because gtest names cannot contain the blanks of the descriptions.
INSTANTIATE_TEST_SUITE_P(
    LineRules, StoreLookupTest,
    ::testing::Values(
        LookupCase{"entries before the first section are ignored", "Copies=2\n[DeviceCapabilities]\n",
                   "DeviceCapabilities", "Copies", std::nullopt},
        LookupCase{"section names ignore case", "[devicecapabilities]\nCopies=3\n", "DeviceCapabilities",
                   "COPIES", "3"},
        LookupCase{"values keep their case", "[S]\nName=MiXeD\n", "s", "name", "MiXeD"},
        LookupCase{"leading blanks of a value stay", "[S]\nCopies= 5\n", "S", "Copies", " 5"},
        LookupCase{"a blank before the equals sign belongs to the key", "[S]\nCopies =5\n", "S", "Copies",
                   std::nullopt},
        LookupCase{"the blank-suffixed key is found by its own name", "[S]\nCopies =5\n", "S", "Copies ", "5"},
        LookupCase{"leading blanks of a line stay in the key", "[S]\n  Copies=5\n", "S", "Copies", std::nullopt},
        LookupCase{"a tab becomes a blank", "[S]\nName=a\tb\n", "S", "Name", "a b"},
        LookupCase{"trailing blanks and tabs go", "[S]\nName=ab \t \n", "S", "Name", "ab"},
        LookupCase{"control characters become blanks", std::string("[S]\nName=a\x01\x7F" "b\n"), "S", "Name",
                   "a  b"},
        LookupCase{"a carriage return before the line feed goes", "[S]\r\nName=ab\r\n", "S", "Name", "ab"},
        LookupCase{"a stray carriage return becomes a blank", "[S]\nName=a\rb\n", "S", "Name", "a b"},
        LookupCase{"a header with a comment is no header", "[A]\n[GUISetting] ; pages\nK=1\n", "A", "K", "1"},
        LookupCase{"the failed header opens no section", "[A]\n[GUISetting] ; pages\nK=1\n", "GUISetting", "K",
                   std::nullopt},
        LookupCase{"blanks inside brackets are part of the name", "[ GUISetting ]\nK=1\n", "GUISetting", "K",
                   std::nullopt},
        LookupCase{"the blank-padded name is its own section", "[ GUISetting ]\nK=1\n", " GUISETTING ", "K", "1"},
        LookupCase{"a header with an 8-bit byte is no header", "[A]\n[Caf\xE9]\nK=1\n", "A", "K", "1"},
        LookupCase{"a key with an 8-bit byte is ignored", "[A]\nK\xE9=1\n", "A", "K\xE9", std::nullopt},
        LookupCase{"8-bit bytes in a value stay", "[A]\nK=caf\xE9\n", "A", "K", "caf\xE9"},
        LookupCase{"the value runs from the first equals sign", "[A]\nModelName=a=b\n", "A", "ModelName", "a=b"},
        LookupCase{"an empty value is a value", "[A]\nK=\n", "A", "K", ""},
        LookupCase{"an empty key is no entry", "[A]\n=5\n", "A", "", std::nullopt},
        LookupCase{"the first occurrence of a key wins", "[A]\nK=1\nk=2\n", "A", "K", "1"},
        LookupCase{"repeated sections merge", "[A]\nX=1\n[B]\nY=2\n[a]\nZ=3\n", "A", "Z", "3"},
        LookupCase{"the first key wins across the pieces", "[A]\nX=1\n[B]\n[A]\nX=2\n", "A", "X", "1"},
        LookupCase{"a last line without a line feed counts", "[A]\nX=1", "A", "X", "1"},
        LookupCase{"empty brackets are no header", "[A]\n[]\nX=1\n", "A", "X", "1"},
        LookupCase{"a bracketed entry is a header", "[a=b]\nX=1\n", "A=B", "X", "1"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(StoreTest, ALineOfOnlyBlanksAndTabsIsEmpty) {
    const auto store = store_of("[A]\n \t \nX=1\n");
    ASSERT_NE(store.section("A"), nullptr);
    // The blank line adds no entry and does not end the section, so X is the only one.
    EXPECT_EQ(store.section("A")->entries().size(), 1u);
}

// The second [A] continues the first one: C is appended, while B=4 is dropped because B=1 came
// earlier. Keys come back in upper case, so a=2 is stored as A.
TEST(StoreTest, KeepsTheEntriesOfASectionInFileOrder) {
    const auto store = store_of("[A]\nB=1\na=2\n[X]\n[A]\nC=3\nB=4\n");
    const auto entries = store.section("a")->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "B");
    EXPECT_EQ(entries[1].key, "A");
    EXPECT_EQ(entries[2].key, "C");
    EXPECT_EQ(entries[2].value, "3");
}

// The record queries answer a missing store with -1, so an empty file counts as a failure.
TEST(StoreTest, AZeroLengthFileGivesNoStore) { EXPECT_FALSE(parse_text("").has_value()); }

// One line feed is enough for a store to exist, and the record queries then succeed with defaults.
TEST(StoreTest, OneEmptyLineGivesAnEmptyStore) {
    const auto store = parse_text("\n");
    ASSERT_TRUE(store.has_value());
    EXPECT_TRUE(store->sections().empty());
}

TEST(StoreTest, NulBytesAreControlCharacters) {
    // The length of 10 is needed because a string built from the literal alone would end at the
    // NUL, after "K=a".
    const std::string text("[A]\nK=a\0b\n", 10);
    const auto store = store_of(text);
    EXPECT_EQ(store.section("A")->find("K"), "a b");
}

}  // namespace

/*
 * Checks the list queries and the parsers behind them against small stores built from INI text. A
 * table describes each list query by its item size, keys and a sample value, and typed() hides the
 * item type, so one set of parameterized tests can run them all on raw bytes. Those tests fill the
 * output array with 0xEE first, which shows exactly which bytes a query wrote. The remaining tests
 * use the real item types to pin down counts, key names, field splitting, truncation and narrowing
 * of numbers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modelspec/list_items.h"
#include "modelspec/spec_queries.h"
#include "store_fixture.h"

namespace {

using namespace m3;
using m3::spec::SpecStore;
using m3test::store_of;

// Every list query on raw items.
struct ListQuery {
    const char* name;
    // Bytes one item takes in the caller's array. The tests find the second item at this offset,
    // so it must equal the size of the query's real item type.
    std::size_t item_size;
    // The int32 argument counts items, not bytes.
    std::function<int(const SpecStore*, std::int32_t, void*)> query;
    const char* section;
    const char* count_key;
    // Item keys are this stem plus an index of at least two digits, such as Papers01.
    const char* item_stem;
    // Text for one item. Its first stored byte must differ from 0xEE, or the tests could not tell
    // a written item from the filler.
    const char* item_value;
};

// Item is deduced from the query's pointer type, and the lambda casts the raw pointer back to it.
// This lets queries with different item types share one std::function signature.
template <typename Item>
auto typed(int (*q)(const SpecStore*, std::int32_t, Item*)) {
    return [q](const SpecStore* s, std::int32_t n, void* out) { return q(s, n, static_cast<Item*>(out)); };
}

const std::vector<ListQuery>& all_lists() {
    // A function-local static is built on first call, so the table is ready when the suite below
    // is instantiated during static initialization, whatever the order of other globals.
    static const std::vector<ListQuery> lists = {
        {"EnumPaperInfo", 354, typed(spec::enum_paper_info), "PaperInfo", "PaperInfoNum", "PaperInfo", "P,43"},
        {"EnumSrcPaperInfo", 258, typed(spec::enum_src_paper_info), "DeviceInfo", "SrcPaperInfoNum", "SrcPaperInfo", "S,43"},
        {"EnumOutputPaperInfo", 258, typed(spec::enum_output_paper_info), "DeviceInfo", "OutputPaperInfoNum", "OutputPaperInfo", "O,43"},
        {"EnumMediaKindInfo", 258, typed(spec::enum_media_kind_info), "DeviceInfo", "MediaKindInfoNum", "MediaKindInfo", "M,1"},
        {"EnumQualityInfo", 258, typed(spec::enum_quality_info), "DeviceInfo", "QualityInfoNum", "QualityInfo", "Q,300"},
        {"EnumColorParam", 4, typed(spec::enum_color_param), "ColorAdjust", "ColorParamNum", "ColorParam", "1,2,3"},
        {"EnumFiledePendencies", 256, typed(spec::enum_file_dependencies), "DeviceCapabilities", "FiledePendenciesNum", "FiledePendencies", "A.DLL"},
        {"EnumPaperNames", 256, typed(spec::enum_paper_names), "DeviceCapabilities", "PaperNamesNum", "PaperNames", "A4"},
        {"EnumPapers", 2, typed(spec::enum_papers), "DeviceCapabilities", "PapersNum", "Papers", "9"},
        {"EnumPaperSize", 4, typed(spec::enum_paper_size), "DeviceCapabilities", "PaperSizeNum", "PaperSize", "2100,2970"},
        {"EnumResolutions", 4, typed(spec::enum_resolutions), "DeviceCapabilities", "EnumResolutionsNum", "EnumResolutions", "300,300"},
        {"EnumBins", 2, typed(spec::enum_bins), "DeviceCapabilities", "BinsNum", "Bins", "7"},
        {"EnumBinNames", 256, typed(spec::enum_bin_names), "DeviceCapabilities", "BinNamesNum", "BinNames", "Cassette"},
        {"EnumNup", 2, typed(spec::enum_nup), "DeviceCapabilities", "NupNum", "Nup", "4"},
        {"EnumDataType", 256, typed(spec::enum_data_type), "DeviceCapabilities", "DataTypeNum", "DataType", "RAW"},
    };
    return lists;
}

class ListQueryTest : public ::testing::TestWithParam<ListQuery> {
protected:
    // A section with a two-item list of the query's kind.
    SpecStore two_item_store() const {
        // For EnumPapers this builds a [DeviceCapabilities] section with PapersNum=2, Papers01=9
        // and Papers02=9.
        const ListQuery& q = GetParam();
        return store_of(std::string("[") + q.section + "]\n" + q.count_key + "=2\n" + q.item_stem + "01=" +
                        q.item_value + "\n" + q.item_stem + "02=" + q.item_value + "\n");
    }
};

TEST_P(ListQueryTest, NoStoreFailsAndWritesNothing) {
    const ListQuery& q = GetParam();
    std::vector<std::uint8_t> items(q.item_size * 2, 0xEE);
    EXPECT_EQ(q.query(nullptr, 2, items.data()), -1);
    EXPECT_EQ(q.query(nullptr, 0, items.data()), -1);  // the reading's result
    EXPECT_EQ(items, std::vector<std::uint8_t>(items.size(), 0xEE));
}

TEST_P(ListQueryTest, ANullArrayFails) {
    // The store is valid and the count is within the list, so the null array is the only reason
    // left to fail.
    const SpecStore store = two_item_store();
    EXPECT_EQ(GetParam().query(&store, 1, nullptr), -1);
}

TEST_P(ListQueryTest, CopiesTheRequestedItems) {
    const ListQuery& q = GetParam();
    const SpecStore store = two_item_store();
    std::vector<std::uint8_t> items(q.item_size * 2, 0xEE);
    EXPECT_EQ(q.query(&store, 2, items.data()), 0);
    EXPECT_NE(items[0], 0xEE);
    // Both keys carry the same value, so the items must agree in every byte, including whatever
    // follows a short name in its slot.
    EXPECT_EQ(std::memcmp(items.data(), items.data() + q.item_size, q.item_size), 0);
}

TEST_P(ListQueryTest, ASmallerCountCopiesOnlyThatMany) {
    const ListQuery& q = GetParam();
    const SpecStore store = two_item_store();
    std::vector<std::uint8_t> items(q.item_size * 2, 0xEE);
    EXPECT_EQ(q.query(&store, 1, items.data()), 0);
    // The second slot still holds the filler: the caller's count limits the copy even though the
    // list has two items.
    EXPECT_EQ(std::vector<std::uint8_t>(items.begin() + q.item_size, items.end()),
              std::vector<std::uint8_t>(q.item_size, 0xEE));
}

TEST_P(ListQueryTest, ALargerCountCopiesWhatExistsAndFails) {
    const ListQuery& q = GetParam();
    const SpecStore store = two_item_store();
    std::vector<std::uint8_t> items(q.item_size * 4, 0xEE);
    // Three items are asked for and two exist, so -1 comes back although the first two slots were
    // filled. A caller must not read -1 as an untouched array.
    EXPECT_EQ(q.query(&store, 3, items.data()), -1);
    EXPECT_NE(items[q.item_size], 0xEE);  // the second item arrived
    EXPECT_EQ(std::vector<std::uint8_t>(items.begin() + 2 * q.item_size, items.end()),
              std::vector<std::uint8_t>(2 * q.item_size, 0xEE));
}

TEST_P(ListQueryTest, AMissingCountMeansNoList) {
    const ListQuery& q = GetParam();
    // The item is there but its count key is not. The count alone decides how long a list is;
    // entries are not probed for.
    const SpecStore store = store_of(std::string("[") + q.section + "]\n" + q.item_stem + "01=" + q.item_value + "\n");
    std::vector<std::uint8_t> items(q.item_size, 0xEE);
    EXPECT_EQ(q.query(&store, 1, items.data()), -1);
    EXPECT_EQ(items, std::vector<std::uint8_t>(q.item_size, 0xEE));
}

TEST_P(ListQueryTest, ANegativeCountReadsNothingAndEnumeratingItSucceeds) {
    const ListQuery& q = GetParam();
    // With a stored count of -1, asking for -1 items asks for no more than the list has and
    // returns 0, while asking for 1 exceeds it and returns -1. Neither call touches the array.
    const SpecStore store = store_of(std::string("[") + q.section + "]\n" + q.count_key + "=-1\n" + q.item_stem +
                                     "01=" + q.item_value + "\n");
    std::vector<std::uint8_t> items(q.item_size, 0xEE);
    EXPECT_EQ(q.query(&store, -1, items.data()), 0);
    EXPECT_EQ(q.query(&store, 1, items.data()), -1);
    EXPECT_EQ(items, std::vector<std::uint8_t>(q.item_size, 0xEE));
}

TEST_P(ListQueryTest, AMissingItemIsAllZero) {
    const ListQuery& q = GetParam();
    // The count promises two items but only the first key exists. The gap is filled with zeros and
    // the query still returns 0, unlike a request beyond the count, which fails and leaves the
    // slot alone.
    const SpecStore store = store_of(std::string("[") + q.section + "]\n" + q.count_key + "=2\n" + q.item_stem +
                                     "01=" + q.item_value + "\n");
    std::vector<std::uint8_t> items(q.item_size * 2, 0xEE);
    EXPECT_EQ(q.query(&store, 2, items.data()), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(items.begin() + q.item_size, items.end()),
              std::vector<std::uint8_t>(q.item_size, 0));
}

// The query name becomes the test's suffix, so table names must be unique and made of characters
// GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(AllLists, ListQueryTest, ::testing::ValuesIn(all_lists()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListCountTest, CountsComeFromTheirSections) {
    const SpecStore store = store_of("[PaperInfo]\nPaperInfoNum=3\n[ColorAdjust]\nColorParamNum=81\n");
    // Starting from -5 shows that the query stored the count, since a variable left alone would
    // not match.
    std::int16_t papers = -5;
    std::int16_t colours = -5;
    EXPECT_EQ(spec::get_paper_setting(&store, &papers), 0);
    EXPECT_EQ(spec::get_color_setting(&store, &colours), 0);
    EXPECT_EQ(papers, 3);
    EXPECT_EQ(colours, 81);
}

TEST(ListCountTest, NoStoreGivesZeroCountsAndFails) {
    std::int16_t count = -5;
    EXPECT_EQ(spec::get_paper_setting(nullptr, &count), -1);
    // The count is written even on failure, whereas the list queries leave their array alone when
    // there is no store.
    EXPECT_EQ(count, 0);
}

TEST(ListCountTest, AnEmptyDeviceInfoSectionHasNoNamedLists) {
    const SpecStore store = store_of("[DeviceInfo]\n");
    DeviceSetting counts;
    // Setting all bits makes each count start at -1, so the zeros below must come from the query.
    std::memset(&counts, 0xFF, sizeof counts);
    EXPECT_EQ(spec::get_device_setting(&store, &counts), 0);
    EXPECT_EQ(counts.SrcPaperInfoNum, 0);
    EXPECT_EQ(counts.OutputPaperInfoNum, 0);
    EXPECT_EQ(counts.MediaKindInfoNum, 0);
    EXPECT_EQ(counts.QualityInfoNum, 0);
    NamedCode item;
    // The four queries share one signature, which is what lets a braced list of them be looped
    // over with auto.
    for (auto q : {spec::enum_src_paper_info, spec::enum_output_paper_info, spec::enum_media_kind_info,
                   spec::enum_quality_info}) {
        EXPECT_EQ(q(&store, 1, &item), -1);
    }
}

TEST(ListKeyTest, IndexesUseAtLeastTwoDigits) {
    EXPECT_EQ(spec::item_key("PaperInfo", 1), "PaperInfo01");
    EXPECT_EQ(spec::item_key("PaperInfo", 10), "PaperInfo10");
    // Two digits is a minimum width and not a limit: the third digit is kept.
    EXPECT_EQ(spec::item_key("PaperInfo", 100), "PaperInfo100");
}

TEST(ListKeyTest, TheHundredthItemIsFound) {
    // Only the hundredth item has a usable key. The other 99 read as zero and the query still
    // succeeds, so palette[0] shows whether ColorParam1 was wrongly taken for ColorParam01.
    const SpecStore store = store_of("[ColorAdjust]\nColorParamNum=100\nColorParam1=9,9,9\nColorParam100=1,2,3\n");
    std::vector<ColorParam> palette(100);
    ASSERT_EQ(spec::enum_color_param(&store, 100, palette.data()), 0);
    EXPECT_EQ(palette[0].Red, 0);  // "ColorParam1" is not the first item's key
    EXPECT_EQ(palette[99].Red, 1);
    EXPECT_EQ(palette[99].Blue, 3);
}

TEST(PaperInfoTest, SplitsAllTwentySixFields) {
    // Six leading fields plus twenty generated ones make 26. The generated values run from 100 to
    // 119, so each number tells which position it came from.
    std::string text = "Postcard,43,1181,1748,36,37";
    for (int i = 0; i < 20; ++i) {
        text += "," + std::to_string(100 + i);
    }
    const PaperInfo p = spec::parse_paper_info(text);
    EXPECT_EQ(name_of(p.Name), "Postcard");
    // Unary plus yields a temporary value, so EXPECT_EQ, which takes its arguments by reference,
    // does not bind to the record's field itself.
    EXPECT_EQ(+p.Name.Length, 8);
    EXPECT_EQ(+p.Code, 43);
    EXPECT_EQ(+p.Width, 1181);
    EXPECT_EQ(+p.Length, 1748);
    EXPECT_EQ(+p.MarginTop, 36);
    EXPECT_EQ(+p.MarginBottom, 37);
    // The five bordered pairs come first, then the five borderless ones, x before y. Pair 4 is
    // therefore 108,109 in Bordered and 118,119 in Borderless.
    for (int pair = 0; pair < 5; ++pair) {
        EXPECT_EQ(+p.Bordered[pair].x, 100 + 2 * pair);
        EXPECT_EQ(+p.Bordered[pair].y, 101 + 2 * pair);
        EXPECT_EQ(+p.Borderless[pair].x, 110 + 2 * pair);
        EXPECT_EQ(+p.Borderless[pair].y, 111 + 2 * pair);
    }
}

TEST(PaperInfoTest, FieldsPastThe254thCharacterAreLost) {
    // The name pushes the numbers so that the value's 254th character falls inside the
    // length: "...,1181,174|8,36,..." keeps "174" and loses everything after it.
    const std::string name(242, 'n');
    // The count works out as 242 for the name, 3 for ",43", 5 for ",1181" and 4 for ",174", which
    // is 254.
    const std::string value = name + ",43,1181,1748,36,36,1,2,3,4,5,6,7,8,9,10";
    const SpecStore store = store_of("[PaperInfo]\nPaperInfoNum=1\nPaperInfo01=" + value + "\n");
    PaperInfo p;
    ASSERT_EQ(spec::enum_paper_info(&store, 1, &p), 0);
    EXPECT_EQ(+p.Code, 43);
    EXPECT_EQ(+p.Width, 1181);
    EXPECT_EQ(+p.Length, 174);
    EXPECT_EQ(+p.MarginTop, 0);
    EXPECT_EQ(+p.Bordered[0].x, 0);
}

TEST(PaperInfoTest, AShortEntryReadsTheMissingNumbersAsZero) {
    const PaperInfo p = spec::parse_paper_info("A4,9,2480");
    EXPECT_EQ(+p.Code, 9);
    EXPECT_EQ(+p.Width, 2480);
    EXPECT_EQ(+p.Length, 0);
    // This is the last of the 26 fields, so the zero fill reaches the end of the record.
    EXPECT_EQ(+p.Borderless[4].y, 0);
}

// An entry's text with the name and code it must split into.
struct NamedCase {
    const char* text;
    const char* name;
    std::int16_t code;
};

class NamedCodeTest : public ::testing::TestWithParam<NamedCase> {};

TEST_P(NamedCodeTest, Splits) {
    const NamedCode item = spec::parse_named_code(GetParam().text);
    EXPECT_EQ(name_of(item.Name), GetParam().name);
    // Length counts the characters of the name without its terminator.
    EXPECT_EQ(item.Name.Length, std::strlen(GetParam().name));
    EXPECT_EQ(item.Code, GetParam().code);
}

// Empty fields are skipped, so ",,Lead,,258" gives Lead and 258. Spaces and brackets stay in the
// name, and a missing code reads as 0.
INSTANTIATE_TEST_SUITE_P(Values, NamedCodeTest,
                         ::testing::Values(NamedCase{"Postcard,43", "Postcard", 43},
                                           NamedCase{"Fine (300 dpi),300", "Fine (300 dpi)", 300},
                                           NamedCase{"No code", "No code", 0},
                                           NamedCase{",,Lead,,258", "Lead", 258},
                                           NamedCase{"High,-4", "High", -4},
                                           NamedCase{"", "", 0}));

struct ColourCase {
    const char* text;
    ColorParam expected;
};

class ColorParamTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColorParamTest, KeepsTheLowEightBits) {
    const ColorParam c = spec::parse_color_param(GetParam().text);
    EXPECT_EQ(c.Red, GetParam().expected.Red);
    EXPECT_EQ(c.Green, GetParam().expected.Green);
    EXPECT_EQ(c.Blue, GetParam().expected.Blue);
    EXPECT_EQ(c.Reserved, 0);
}

// Each component is reduced modulo 256 rather than clamped: 256 becomes 0 and -8 becomes 248.
// Components missing from the text are 0.
INSTANTIATE_TEST_SUITE_P(Values, ColorParamTest,
                         ::testing::Values(ColourCase{"255,128,0", {255, 128, 0, 0}},
                                           ColourCase{"256,1,2", {0, 1, 2, 0}},
                                           ColourCase{"-8,8,0", {248, 8, 0, 0}},
                                           ColourCase{"5", {5, 0, 0, 0}}));

TEST(TextListTest, KeepsCommasAndCutsAt254) {
    const std::string long_name(300, 'f');
    // Text lists are not split into fields, so the comma in "a,b" belongs to the value. The second
    // value has 300 characters, of which 254 are kept.
    const SpecStore store = store_of("[DeviceCapabilities]\nDataTypeNum=2\nDataType01=a,b\nDataType02=" + long_name + "\n");
    NameSlot slots[2];
    ASSERT_EQ(spec::enum_data_type(&store, 2, slots), 0);
    EXPECT_EQ(name_of(slots[0]), "a,b");
    EXPECT_EQ(slots[1].Length, 254);
    // The terminator sits right after the last kept character, so a cut name is still a valid C
    // string.
    EXPECT_EQ(slots[1].Text[254], '\0');
}

TEST(PairListTest, SplitsWidthFirst) {
    // The doubled comma acts as a single separator, so 1480 becomes the second number and no zero
    // is read between the two.
    const SpecStore store = store_of("[DeviceCapabilities]\nPaperSizeNum=1\nPaperSize01=1000,,1480\n");
    ShortPair size;
    ASSERT_EQ(spec::enum_paper_size(&store, 1, &size), 0);
    EXPECT_EQ(size.first, 1000);
    EXPECT_EQ(size.second, 1480);
}

}  // namespace

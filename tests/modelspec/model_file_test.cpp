// The model file the package ships: complete, consistent and free of keys the library
// would silently ignore.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "modelspec/list_items.h"
#include "modelspec/record_fields.h"
#include "modelspec/spec_queries.h"
#include "modelspec/spec_store.h"
#include "support/temp_root.h"

namespace {

using namespace m3;
using m3::spec::SpecStore;

// Parses the shipped INI file once for the whole suite and lets the tests query the same store
// through small typed helpers. The tests only read from it, so their order does not matter.
class ModelFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(m3test::source_dir() / "modelspec" / "M3KVSPEC.ini", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto parsed = SpecStore::parse(bytes);
        ASSERT_TRUE(parsed.has_value());
        // The store lives on the heap because it can only be built once the file has been parsed;
        // the suite owns it until TearDownTestSuite.
        store_ = new SpecStore(std::move(*parsed));
    }
    static void TearDownTestSuite() {
        delete store_;
        store_ = nullptr;
    }

    // Fetches a whole list into a vector. Item has to be named by the caller, as it cannot be
    // deduced from the arguments. A negative count gives an empty vector but is still passed on
    // unchanged, and a failing query is recorded without stopping the test.
    template <typename Item, typename Query>
    static std::vector<Item> list(Query query, std::int32_t count) {
        std::vector<Item> items(static_cast<std::size_t>(std::max(count, 0)));
        EXPECT_EQ(query(store_, count, items.data()), 0);
        return items;
    }
    static DeviceSetting counts() {
        DeviceSetting c{};
        EXPECT_EQ(spec::get_device_setting(store_, &c), 0);
        return c;
    }
    static std::vector<PaperInfo> papers() {
        std::int16_t n = 0;
        EXPECT_EQ(spec::get_paper_setting(store_, &n), 0);
        return list<PaperInfo>(spec::enum_paper_info, n);
    }
    // A set drops order and repeats, so comparisons through it show which codes are present but
    // not that each is listed once.
    static std::set<int> codes(const std::vector<NamedCode>& items) {
        std::set<int> c;
        for (const auto& i : items) {
            c.insert(i.Code);
        }
        return c;
    }

    static SpecStore* store_;
};
SpecStore* ModelFileTest::store_ = nullptr;

// A misspelt key would be ignored without notice and leave its default in place.
TEST_F(ModelFileTest, EveryKeyIsOneTheLibraryReads) {
    // Holds upper-case pairs of section and key. The store's own names are looked up below exactly
    // as they are, so the check relies on the store keeping them in upper case too.
    std::set<std::pair<std::string, std::string>> known;
    const auto add_table = [&](const char* section, std::span<const spec::FieldSpec> fields) {
        for (const auto& f : fields) {
            known.emplace(spec::ascii_upper(section), spec::ascii_upper(f.key));
        }
    };
    add_table("DefaultDevmode", spec::devmode_public_fields());
    add_table("DefaultPrivateDevmode", spec::devmode_private_fields());
    add_table("DriverSetting", spec::driver_setting_fields());
    add_table("GUISetting", spec::gui_setting_fields());
    add_table("GDIDefault16", spec::gdi_default16_fields());
    add_table("GDIDefault32", spec::gdi_default32_fields());
    // These single-value capability keys are listed by hand, so a new one must be added here or
    // the shipped file will fail this test.
    for (const char* key : {"Copies", "Duplex", "TrueType", "Orientation", "Collate", "ColorDevice", "EMFCompliant"}) {
        known.emplace("DEVICECAPABILITIES", spec::ascii_upper(key));
    }
    // Accepts the count key and the item keys from 1 up to the count in the file. With a count of
    // 2, a third entry is reported as unknown, which catches a count that was not raised along
    // with the list.
    const auto add_list = [&](const char* section, const char* stem, const char* count_key) {
        known.emplace(spec::ascii_upper(section), spec::ascii_upper(count_key));
        const auto* s = store_->section(section);
        const auto count = s != nullptr ? s->find(count_key) : std::nullopt;
        // Testing count first keeps a missing section or count key from being dereferenced. The
        // copy into std::string gives atoi terminated text.
        for (int i = 1; count && i <= std::atoi(std::string(*count).c_str()); ++i) {
            known.emplace(spec::ascii_upper(section), spec::ascii_upper(spec::item_key(stem, i)));
        }
    };
    add_list("PaperInfo", "PaperInfo", "PaperInfoNum");
    add_list("ColorAdjust", "ColorParam", "ColorParamNum");
    for (const char* stem : {"SrcPaperInfo", "OutputPaperInfo", "MediaKindInfo", "QualityInfo"}) {
        // The temporary string lives until the call has returned, so the pointer from c_str()
        // stays valid while add_list uses it.
        add_list("DeviceInfo", stem, (std::string(stem) + "Num").c_str());
    }
    for (const char* stem : {"FiledePendencies", "PaperNames", "Papers", "PaperSize", "EnumResolutions", "Bins",
                             "BinNames", "Nup", "DataType"}) {
        add_list("DeviceCapabilities", stem, (std::string(stem) + "Num").c_str());
    }
    for (const auto& [name, section] : store_->sections()) {
        for (const auto& entry : section.entries()) {
            // The message names the section and key, so a misspelt entry can be found straight
            // from the failure.
            EXPECT_TRUE(known.contains({name, entry.key})) << "[" << name << "] " << entry.key;
        }
    }
}

TEST_F(ModelFileTest, EveryRecordQuerySucceeds) {
    DevmodeSetting devmode;
    DriverSetting driver;
    GUISetting gui;
    DeviceCapability caps;
    GDIDefault16 gdi16;
    GDIDefault32 gdi32;
    std::int16_t n;
    EXPECT_EQ(spec::get_devmode_setting(store_, &devmode), 0);
    EXPECT_EQ(spec::get_driver_setting(store_, &driver), 0);
    EXPECT_EQ(spec::get_gui_setting(store_, &gui), 0);
    EXPECT_EQ(spec::get_device_capability(store_, &caps), 0);
    EXPECT_EQ(spec::get_gdi_default16(store_, &gdi16), 0);
    EXPECT_EQ(spec::get_gdi_default32(store_, &gdi32), 0);
    EXPECT_EQ(spec::get_color_setting(store_, &n), 0);
}

TEST_F(ModelFileTest, IdentifiesTheModel) {
    DriverSetting driver;
    ASSERT_EQ(spec::get_driver_setting(store_, &driver), 0);
    EXPECT_STREQ(driver.PrinterID, "M3");
    EXPECT_EQ(driver.DefaultDPI, 300);
    EXPECT_EQ(driver.MinCopies, 1);
    EXPECT_EQ(driver.MaxCopies, 99);
    EXPECT_NE(driver.ModelName[0], '\0');
    EXPECT_NE(driver.DeviceName[0], '\0');
    EXPECT_NE(driver.VersionInfo[0], '\0');
}

TEST_F(ModelFileTest, ShowsEveryPageAndControl) {
    const auto* section = store_->section("GUISetting");
    ASSERT_NE(section, nullptr);
    GUISetting gui;
    ASSERT_EQ(spec::get_gui_setting(store_, &gui), 0);
    // Reads the record as a plain array of 16-bit switches. This holds only while GUISetting
    // consists of int16 members in the same order as gui_setting_fields(); a member of another
    // size or a different order would pair values with the wrong keys.
    const auto* switches = reinterpret_cast<const std::int16_t*>(&gui);
    for (std::size_t i = 0; i < spec::gui_setting_fields().size(); ++i) {
        const auto& field = spec::gui_setting_fields()[i];
        // The key must be in the file itself, as a default with the expected value would otherwise
        // hide its absence.
        EXPECT_TRUE(section->find(field.key).has_value()) << field.key;
        // The first four fields are plain on/off values and must be 1; the rest must equal
        // kGuiShownEnabled.
        EXPECT_EQ(switches[i], i < 4 ? 1 : kGuiShownEnabled) << field.key;
    }
}

TEST_F(ModelFileTest, OffersThePrintersOwnPapersAsOutputPapers) {
    const auto c = counts();
    const auto outputs = list<NamedCode>(spec::enum_output_paper_info, c.OutputPaperInfoNum);
    EXPECT_EQ(codes(outputs), (std::set<int>{9, 43, 257, 258, 259, 260, 261, 262}));
    const auto media = list<NamedCode>(spec::enum_media_kind_info, c.MediaKindInfoNum);
    EXPECT_EQ(codes(media), (std::set<int>{1, 257, 258}));
    // Each of the four named lists is checked, so no entry can reach a user without a name.
    for (const auto& items : {outputs, media, list<NamedCode>(spec::enum_src_paper_info, c.SrcPaperInfoNum),
                              list<NamedCode>(spec::enum_quality_info, c.QualityInfoNum)}) {
        for (const auto& item : items) {
            EXPECT_FALSE(name_of(item.Name).empty()) << item.Code;
        }
    }
}

TEST_F(ModelFileTest, EverySourceAndOutputPaperHasOnePaperEntry) {
    const auto c = counts();
    const auto table = papers();
    std::set<int> listed = codes(list<NamedCode>(spec::enum_src_paper_info, c.SrcPaperInfoNum));
    // merge() adds only codes not yet in the set, so a paper that is both source and output is
    // checked once.
    listed.merge(codes(list<NamedCode>(spec::enum_output_paper_info, c.OutputPaperInfoNum)));
    for (int code : listed) {
        // Exactly one match is required: with none the paper would have no geometry, and with two
        // the result would depend on which entry a search meets first.
        EXPECT_EQ(std::count_if(table.begin(), table.end(), [&](const PaperInfo& p) { return p.Code == code; }), 1)
            << "paper code " << code;
    }
}

TEST_F(ModelFileTest, PaperGeometryIsConsistent) {
    for (const PaperInfo& p : papers()) {
        // Adds the paper's name to each failure below, which otherwise would show only numbers.
        SCOPED_TRACE(std::string(name_of(p.Name)));
        EXPECT_FALSE(name_of(p.Name).empty());
        EXPECT_LE(+p.Width, +p.Length);  // portrait values
        const PaperPoint sheet{p.Width, p.Length};
        const auto& b = p.Bordered;
        // The pairs are indexed by the kPaper constants. In the bordered set the physical size
        // must repeat the sheet's own width and length.
        EXPECT_EQ(+b[kPaperPhysicalSize].x, sheet.x);
        EXPECT_EQ(+b[kPaperPhysicalSize].y, sheet.y);
        // The bordered image lies inside the page.
        EXPECT_GT(+b[kPaperImageOffset].x, 0);
        EXPECT_GT(+b[kPaperImageOffset].y, 0);
        // Offset plus size is the image's far edge, so together with the positive offsets this
        // keeps the image within all four sides.
        EXPECT_LE(+b[kPaperImageOffset].x + b[kPaperImageSize].x, sheet.x);
        EXPECT_LE(+b[kPaperImageOffset].y + b[kPaperImageSize].y, sheet.y);
        // The borderless image covers the sheet with a small overlap (at most 3 mm a side).
        const auto& l = p.Borderless;
        // Runs the same two checks for the width and then the length.
        for (const auto& [image, edge] : {std::pair{+l[kPaperImageSize].x, sheet.x}, {+l[kPaperImageSize].y, sheet.y}}) {
            EXPECT_GT(image, edge);
            // At 300 dpi, 36 dots are about 3 mm, and both sides together allow 72. A sheet 1181
            // dots wide may thus have an image of 1182 to 1253 dots.
            EXPECT_LE(image - edge, 2 * 36);
        }
        // The borderless physical size is not compared with the sheet; it only has to be large
        // enough to hold the image at its offset.
        EXPECT_GE(+l[kPaperPhysicalSize].x, l[kPaperImageOffset].x + l[kPaperImageSize].x);
        EXPECT_GE(+l[kPaperPhysicalSize].y, l[kPaperImageOffset].y + l[kPaperImageSize].y);
    }
}

TEST_F(ModelFileTest, CapabilityListsMatchThePaperSources) {
    DeviceCapability caps;
    ASSERT_EQ(spec::get_device_capability(store_, &caps), 0);
    const auto sources = list<NamedCode>(spec::enum_src_paper_info, counts().SrcPaperInfoNum);
    const auto codes_list = list<std::int16_t>(spec::enum_papers, caps.PapersNum);
    const auto sizes = list<ShortPair>(spec::enum_paper_size, caps.PaperSizeNum);
    // These must be ASSERTs, because the loop below uses one index for all three lists.
    ASSERT_EQ(codes_list.size(), sources.size());
    ASSERT_EQ(sizes.size(), sources.size());
    EXPECT_EQ(caps.PaperNamesNum, caps.PapersNum);
    const auto table = papers();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // The lists must agree in order as well as content, since entry i of each describes the
        // same paper.
        EXPECT_EQ(codes_list[i], sources[i].Code);
        const auto entry = std::find_if(table.begin(), table.end(), [&](const auto& p) { return p.Code == codes_list[i]; });
        // Stops before the lines below dereference an entry that was not found.
        ASSERT_NE(entry, table.end());
        // Sizes in tenths of a millimetre against the entry's dots at 300 dpi, within 1 mm.
        EXPECT_NEAR(sizes[i].first, entry->Width * 254.0 / 300.0, 10.0) << codes_list[i];
        // An inch is 254 tenths of a millimetre, so 1748 dots come to about 1480. The tolerance of
        // 10 is 1 mm in the same unit.
        EXPECT_NEAR(sizes[i].second, entry->Length * 254.0 / 300.0, 10.0) << codes_list[i];
    }
    const auto files = list<NameSlot>(spec::enum_file_dependencies, caps.FiledePendenciesNum);
    std::set<std::string> names;
    for (const auto& f : files) {
        names.emplace(name_of(f));
    }
    // The set compares names exactly, so the mixed case of the two names matters here.
    EXPECT_TRUE(names.contains("M3KVSPEC.DLL"));
    EXPECT_TRUE(names.contains("M3KVSPEC.ini"));
}

TEST_F(ModelFileTest, ThePaletteIsANineByNineGridOfDistinctOffsets) {
    std::int16_t n = 0;
    ASSERT_EQ(spec::get_color_setting(store_, &n), 0);
    ASSERT_EQ(n, 81);
    const auto palette = list<ColorParam>(spec::enum_color_param, n);
    std::set<std::tuple<int, int, int>> seen;
    for (const auto& c : palette) {
        // emplace() returns false in second when the same three values are already in the set.
        EXPECT_TRUE(seen.emplace(c.Red, c.Green, c.Blue).second) << "duplicate entry";
    }
    // Index 40 is row 4, column 4 of the grid counted from zero: 4 * 9 + 4.
    EXPECT_EQ(palette[40].Red, 0);  // the middle cell is no correction
    EXPECT_EQ(palette[40].Green, 0);
    EXPECT_EQ(palette[40].Blue, 0);
}

TEST_F(ModelFileTest, DefaultsArePostcardBorderlessPortraitColourAndInTheLists) {
    DevmodeSetting d;
    ASSERT_EQ(spec::get_devmode_setting(store_, &d), 0);
    EXPECT_EQ(d.Public.PaperSize, 43);
    EXPECT_EQ(d.Private.OutputPaperSize, 43);
    EXPECT_EQ(d.Private.Frame, 0);
    EXPECT_EQ(d.Public.Orientation, 1);
    EXPECT_EQ(d.Public.PrintQuality, 300);
    EXPECT_EQ(d.Public.Color, 2);
    EXPECT_EQ(+d.Private.PrivDATA, kPrivDataTag);
    const auto c = counts();
    // Each default must also be a choice its list offers; otherwise the settings would start on a
    // value that cannot be found among the entries.
    EXPECT_TRUE(codes(list<NamedCode>(spec::enum_src_paper_info, c.SrcPaperInfoNum)).contains(d.Public.PaperSize));
    EXPECT_TRUE(codes(list<NamedCode>(spec::enum_output_paper_info, c.OutputPaperInfoNum)).contains(d.Private.OutputPaperSize));
    EXPECT_TRUE(codes(list<NamedCode>(spec::enum_media_kind_info, c.MediaKindInfoNum)).contains(d.Public.MediaType));
    EXPECT_TRUE(codes(list<NamedCode>(spec::enum_quality_info, c.QualityInfoNum)).contains(d.Public.PrintQuality));
}

}  // namespace

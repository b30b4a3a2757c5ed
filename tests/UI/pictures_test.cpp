// The Color page's sample before and after processing, the sample's row padding, the
// paper preview's geometry and the About page's file list.
#include <filesystem>
#include <functional>
#include <numeric>

#include "color_page.h"
#include "info_pages.h"
#include "paper_preview.h"
#include "settings_summary.h"
#include "setup_page.h"
#include "sheet_fixture.h"

namespace {

// An empty vector gives 0, which avoids a division by zero. The 0.0 start value makes the sum run
// in double, so bytes do not overflow their own type.
double mean(const std::vector<std::uint8_t>& pixels) {
    return pixels.empty() ? 0 : std::accumulate(pixels.begin(), pixels.end(), 0.0) / static_cast<double>(pixels.size());
}

// Pages holds untyped pointers, so the cast rests on kColorSlot being filled with a ColorPage. The
// result is a borrowed pointer that the tests use only while their sheet is open.
ui2k::ColorPage* color_page(uc2k::SettingsSheet& sheet) {
    return static_cast<ui2k::ColorPage*>(sheet.context().Pages[m3::kColorSlot]);
}

TEST(ColorSample, TheProcessedPictureFollowsTheBrightnessSlider) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    ui2k::ColorPage* page = color_page(*sheet);
    ASSERT_TRUE(page->sample());
    const auto before = page->render(false);
    ASSERT_EQ(before.size(), page->sample()->bgr.size());
    // The round trip may move single values, so the averages are compared with a tolerance of 3
    // instead of the bytes.
    EXPECT_NEAR(mean(before), mean(page->sample()->bgr), 3) << "the sample itself, through the format round trip";
    const auto at_default = page->render(true);
    // The slider's middle is 128, so position 188 stands for a brightness of +60. The default
    // picture is rendered before this step, because the slider changes the record that
    // render(true) works from.
    sheet->slide(*sheet->page_of_template(300), ui2k::kBrightnessSlider, 128 + 60);
    const auto brighter = page->render(true);
    ASSERT_EQ(brighter.size(), at_default.size());
    EXPECT_GT(mean(brighter), mean(at_default) + 5);
    // The direct render() calls above must not show up in this count, which covers only repaints
    // of the control.
    EXPECT_EQ(sheet->page_of_template(300)->control(ui2k::kAfterPicture)->repaints, 1) << "once, at the end of the drag";
}

TEST(ColorSample, WithoutTheImageLibraryTheSampleIsShownUnprocessed) {
    m3test::SheetRoot root;
    // The library is deleted before the sheet opens, so no page can have found it by the time the
    // picture is rendered.
    std::filesystem::remove(root.root().path() / m3test::TempRoot::kDriverFolder / "M3KVCA.DLL");
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    ui2k::ColorPage* page = color_page(*sheet);
    // Equality is exact here, unlike the tolerance in the test above: without the library there is
    // no format round trip that could alter a byte.
    EXPECT_EQ(page->render(true), page->sample()->bgr);
}

// A bitmap of `width` pixels whose pixel (x, y) holds (x, y, 7) as B, G, R.
std::vector<std::uint8_t> dib(int width, int height, int bits = 24) {
    // Rows are rounded up to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) / 4 *
    // 4 gives 16, which leaves one byte of padding.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // Padding keeps the value 0xEE, so a reader that takes it for pixel data produces values the
    // row test rejects. The 40 header bytes are cleared next.
    std::vector<std::uint8_t> out(40 + stride * static_cast<std::size_t>(height), 0xEE);
    std::fill(out.begin(), out.begin() + 40, 0);
    // Only the lowest byte of each little-endian header field is written, so width and height must
    // stay below 256.
    out[0] = 40, out[4] = static_cast<std::uint8_t>(width), out[8] = static_cast<std::uint8_t>(height);
    // The depth changes the header alone. The pixel bytes are laid out as 24-bit rows whatever
    // `bits` says.
    out[12] = 1, out[14] = static_cast<std::uint8_t>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = out.data() + 40 + stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 3;
            p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 7;
        }
    }
    return out;
}

class SampleRows : public ::testing::TestWithParam<int> {};

TEST_P(SampleRows, SkipTheirPadding) {
    const int width = GetParam();
    auto sample = ui2k::read_sample(dib(width, 3));
    ASSERT_TRUE(sample);
    // The sample is packed: three bytes a pixel for three rows and no padding, so width 5 gives 45
    // bytes where the bitmap stores 48.
    ASSERT_EQ(sample->bgr.size(), static_cast<std::size_t>(width) * 3 * 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < width; ++x) {
            // The index steps by the packed row, not by the bitmap's stride. Row y is expected to
            // be stored row y, so the reader must keep the order of the rows.
            const std::uint8_t* p = sample->bgr.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            ASSERT_EQ(p[0], x);
            ASSERT_EQ(p[1], y);
            ASSERT_EQ(p[2], 7);
        }
    }
}
// Widths 1 to 4 leave 1, 2, 3 and 0 padding bytes, which covers each possible remainder. Width 118
// leaves 2 in a longer row.
INSTANTIATE_TEST_SUITE_P(Widths, SampleRows, ::testing::Values(1, 2, 3, 4, 5, 118));

TEST(Sample, RefusesWhatIsNotAWhole24BitBitmap) {
    // The data has its full 24-bit length, so the depth in the header is the one reason left to
    // refuse it.
    EXPECT_FALSE(ui2k::read_sample(dib(5, 3, 8)));
    auto short_one = dib(5, 3);
    // The whole bitmap takes 40 + 16 * 3 = 88 bytes. With 87 the last row lacks a single byte, and
    // that byte is only padding.
    short_one.resize(short_one.size() - 1);
    EXPECT_FALSE(ui2k::read_sample(short_one));
    EXPECT_FALSE(ui2k::read_sample({}));
}

// The numbers agree with each other: length 1748 less the margins 36 and 36 is the 1676 in
// Bordered[3], while the borderless size 1218 by 1784 is larger than the paper on both axes.
// Entries not set here stay zero.
m3::PaperInfo postcard() {
    m3::PaperInfo p{};
    p.Code = 43;
    p.Width = 1181, p.Length = 1748, p.MarginTop = 36, p.MarginBottom = 36;
    p.Bordered[1] = {1181, 1748}, p.Bordered[3] = {1108, 1676}, p.Bordered[4] = {36, 36};
    p.Borderless[1] = {1218, 1784}, p.Borderless[3] = {1218, 1784};
    return p;
}

TEST(PaperPreview, AMissingPaperEntryDrawsNoPicture) {
    m3::DriverDevmode dm{};
    dm.Public.dmOrientation = 1;
    const ui2k::Rect item{0, 0, 160, 160};
    EXPECT_FALSE(ui2k::paper_preview(item, m3::PaperInfo{}, postcard(), dm));
    // One zero side is enough for a refusal, even when the width and all the other fields are
    // valid.
    m3::PaperInfo zero_sized = postcard();
    zero_sized.Length = 0;
    EXPECT_FALSE(ui2k::paper_preview(item, zero_sized, postcard(), dm));
    EXPECT_FALSE(ui2k::paper_preview(ui2k::Rect{0, 0, 10, 10}, postcard(), postcard(), dm)) << "no room";
}

TEST(PaperPreview, ThePaperFitsTheBoxWithItsProportions) {
    m3::DriverDevmode dm{};
    dm.Public.dmOrientation = 1;
    dm.Private.Frame = 1;
    // Of the 166 pixels 150 are left for the paper, and the length is the longer side, so it takes
    // them all. The width follows as 1181 * 150 / 1748 = 101 in integer division.
    auto g = ui2k::paper_preview(ui2k::Rect{0, 0, 166, 166}, postcard(), postcard(), dm);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->paper.height(), 150);
    EXPECT_EQ(g->paper.width(), 1181 * 150 / 1748);
    ASSERT_TRUE(g->image);
    EXPECT_GE(g->image->left, g->paper.left);
    // The image may pass the paper's right edge by up to 4 pixels, while the left edge above has
    // no such tolerance.
    EXPECT_LE(g->image->right, g->paper.right + 4);
    EXPECT_FALSE(g->fitted) << "same paper: nothing to fit";
    // Orientation 2 turns the paper, so its longer side lies across and the 150 pixels become the
    // width.
    dm.Public.dmOrientation = 2;
    auto landscape = ui2k::paper_preview(ui2k::Rect{0, 0, 166, 166}, postcard(), postcard(), dm);
    ASSERT_TRUE(landscape);
    EXPECT_EQ(landscape->paper.width(), 150);
}

TEST(About, ListsThePackagesFilesWithTheirDates) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    auto* about = sheet->page_of_template(500);
    EXPECT_EQ(about->control(ui2k::kModelNameText)->text, u"M3 Compact Photo Printer");
    EXPECT_EQ(about->control(ui2k::kVersionText)->text, u"Version 1.00");
    const ui2k::Control* list = about->control(ui2k::kFileList);
    EXPECT_EQ(list->items, (std::vector<std::u16string>{u"File", u"Version", u"Date"}));
    ASSERT_EQ(list->rows.size(), 11u);
    // The pointer returned refers into list->rows and holds as long as the list is not refilled. A
    // name that is not listed gives null, which the callers assert on before they use it.
    auto row_of = [&](std::u16string_view name) -> const std::vector<std::u16string>* {
        for (const auto& row : list->rows) {
            if (row[0] == name) return &row;
        }
        return nullptr;
    };
    for (const char16_t* present : {u"M3KVUI2K.DLL", u"M3KVSPEC.DLL", u"M3KVSPEC.ini", u"M3KV.HLP"}) {
        const auto* row = row_of(present);
        ASSERT_NE(row, nullptr);
        // Text in the form "Www Mmm dd hh:mm:ss yyyy" has 24 characters, without the newline that
        // asctime adds. The length is checked instead of the text, which depends on the file's
        // time.
        EXPECT_EQ(row->at(2).size(), 24u) << "the runtime's local-time text";
    }
    // A listed file that is not in the root keeps its row, with version and date left empty, so
    // the row count does not depend on what is installed.
    const auto* missing = row_of(u"prnmon.exe");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->at(1).empty());
    EXPECT_TRUE(missing->at(2).empty());
}

TEST(About, ShowsTheSameWhenItIsTheOnlyPage) {
    m3test::SheetRoot root;
    // Mode 2 opens a sheet whose single page is at index 0, so the page is reached by index here
    // and not by template.
    auto sheet = root.open(2);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->page_count(), 1u);
    EXPECT_EQ(sheet->page(0).control(ui2k::kFileList)->rows.size(), 11u);
}

}  // namespace

namespace {

// One setting and what its summary row must show. `set` changes a prepared record, `row` indexes
// the result of summary_rows(), and a zero `bitmap` also requires empty text.
struct SummaryCase {
    const char* name;
    std::function<void(m3::DriverDevmode&)> set;
    ui2k::SummaryStates states;
    int row;
    int bitmap;  // 0: the row stays empty
    bool grey;
};

// Lets a failing case print its name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SummaryCase& c) { return out << c.name; }

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, ShowsEachSettingInItsRow) {
    m3test::SheetRoot root;  // the core stand-in serves the texts
    host::ModuleHandle resources = host::load_module(u"M3KVUC2K.DLL");
    m3::DriverDevmode dm{};
    dm.Private.Image.IP_VividTone = 1;
    // A record with its colour balance at zero must find its entry here and show bitmap 15601. The
    // case with IP_Red = 5 matches neither entry, so row 5 stays empty.
    const m3::ColorParam palette[] = {{0xE0, 0x20, 0, 0}, {0, 0, 0, 0}};
    // The case runs after the baseline is laid, so it can overwrite the vivid tone of 1 as well as
    // set other fields.
    GetParam().set(dm);
    const auto rows = ui2k::summary_rows(dm, palette, GetParam().states, resources);
    const ui2k::SummaryRow& row = rows[static_cast<std::size_t>(GetParam().row)];
    EXPECT_EQ(row.bitmap, GetParam().bitmap);
    // Bitmap and text come together: a row has both or neither.
    EXPECT_EQ(row.text.empty(), GetParam().bitmap == 0);
    EXPECT_EQ(row.grey, GetParam().grey);
    host::free_module(resources);
}

// Some settings act on other rows. Effect 3 greys rows 2 and 7 but keeps their bitmaps, while
// effect 12 empties its own row 6 and leaves row 1 drawn. NupOrder 3 is valid with NupSetting 2,
// giving 15206, but with NupSetting 1 it leaves row 10 empty.
const SummaryCase kSummaryCases[] = {
    {"vivid_tone", [](m3::DriverDevmode& d) { d.Private.Image.IP_VividTone = 3; }, {}, 0, 15403, false},
    {"vivid_tone_out_of_range", [](m3::DriverDevmode& d) { d.Private.Image.IP_VividTone = 9; }, {}, 0, 0, false},
    {"effect_out_of_range_leaves_its_row_empty", [](m3::DriverDevmode& d) { d.Private.Image.IP_EffectType = 12; }, {},
     6, 0, false},
    {"effect_out_of_range_still_draws_brightness", [](m3::DriverDevmode& d) { d.Private.Image.IP_EffectType = 12; },
     {}, 1, 15500, false},
    {"an_effect_greys_saturation", [](m3::DriverDevmode& d) { d.Private.Image.IP_EffectType = 3; }, {}, 2, 15501, true},
    {"an_effect_greys_white_balance", [](m3::DriverDevmode& d) { d.Private.Image.IP_EffectType = 3; }, {}, 7, 15504,
     true},
    {"balance_is_the_matching_palette_entry", [](m3::DriverDevmode&) {}, {}, 5, 15601, false},
    {"balance_without_an_entry", [](m3::DriverDevmode& d) { d.Private.Image.IP_Red = 5; }, {}, 5, 0, false},
    {"nup_hidden_group", [](m3::DriverDevmode& d) { d.Private.NupSetting = 2; }, {0, 2}, 9, 0, false},
    {"nup_shown", [](m3::DriverDevmode& d) { d.Private.NupSetting = 2; }, {2, 2}, 9, 15102, false},
    {"two_up_order_2", [](m3::DriverDevmode& d) { d.Private.NupSetting = 1, d.Private.NupOrder = 2; }, {2, 2}, 10, 15201,
     false},
    {"four_up_order_3", [](m3::DriverDevmode& d) { d.Private.NupSetting = 2, d.Private.NupOrder = 3; }, {2, 2}, 10, 15206,
     false},
    {"two_up_order_3_has_no_row", [](m3::DriverDevmode& d) { d.Private.NupSetting = 1, d.Private.NupOrder = 3; }, {2, 2},
     10, 0, false},
};
// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Summary, ::testing::ValuesIn(kSummaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Each control of each page changes the right field of the settings record to the right
// value and nothing else: the whole 476-byte record is compared.
#include <functional>

#include "color_page.h"
#include "layout_page.h"
#include "setup_page.h"
#include "sheet_fixture.h"

namespace {

using Sheet = uc2k::SettingsSheet;
using Page = ui2k::HeadlessDialog;

// A case holds two independent halves: act drives the page as a person would, and expect makes the
// same change by hand on a copy of the record. The name also becomes the test's suffix, so it must
// be unique within its table and use just letters, digits and underscores.
struct ControlCase {
    const char* name;
    int page_template;
    std::function<void(Sheet&, Page&)> act;
    std::function<void(m3::DriverDevmode&)> expect;  // applied to the record before the action
};

// GoogleTest prints the parameter through this operator when a case fails; without it the report
// would show the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const ControlCase& c) { return out << c.name; }

class ControlEffects : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlEffects, ChangeOnlyTheirField) {
    m3test::SheetRoot root;
    auto sheet = root.open();
    ASSERT_TRUE(sheet);
    Page* page = sheet->page_of_template(GetParam().page_template);
    ASSERT_NE(page, nullptr);
    // A person works on the page in front.
    for (std::size_t i = 0; i < sheet->page_count(); ++i) {
        // select() takes a position in the sheet, not a template number, so the loop translates
        // one into the other.
        if (sheet->page(i).template_id() == GetParam().page_template) sheet->select(i);
    }
    // The copy is taken after the page comes to the front, because activating a page can itself
    // rewrite the record, for example when its paper is not offered by the model. Copied earlier,
    // that change would be blamed on the action.
    m3::DriverDevmode expected = sheet->working();
    // Toggling cases read the old value from this copy, so it must still hold the state from
    // before the action.
    GetParam().expect(expected);
    GetParam().act(*sheet, *page);
    EXPECT_TRUE(m3test::same_record(expected, sheet->working()));
    EXPECT_TRUE(sheet->apply_enabled()) << "a change enables Apply";
    // Storing the page again (leaving it) writes nothing further.
    const m3::DriverDevmode after = sheet->working();
    // Steps to the next page, or from the last one back to position 0, so that the tested page is
    // left wherever it stands in the sheet.
    sheet->select(sheet->current() + 1 < sheet->page_count() ? sheet->current() + 1 : 0);
    EXPECT_TRUE(m3test::same_record(after, sheet->working()));
}

// The number passed to choose() is a position in the list, while the record keeps the paper's or
// medium's own code: position 1 of the paper list stores 258 and position 7 stores 9. Reordering a
// model's list therefore breaks these expectations.
const ControlCase kSetupCases[] = {
    {"paper", 100, [](Sheet& s, Page& p) { s.choose(p, ui2k::kPaperList, 1); },
     [](m3::DriverDevmode& d) { d.Public.dmPaperSize = 258; }},
    {"output_paper", 100, [](Sheet& s, Page& p) { s.choose(p, ui2k::kOutputPaperList, 2); },
     [](m3::DriverDevmode& d) { d.Private.OutputPaperSize = 259; }},
    {"aspect_ratio_once_the_papers_differ", 100,
     [](Sheet& s, Page& p) {
         // The aspect check is disabled while both papers are the same, so a different paper has
         // to be chosen before the click can count.
         s.choose(p, ui2k::kPaperList, 7);
         s.click(p, ui2k::kAspectCheck);
     },
     [](m3::DriverDevmode& d) {
         d.Public.dmPaperSize = 9;
         // Flips whatever value the model starts with, so the case does not depend on the default.
         d.Private.AspectRatio = d.Private.AspectRatio == 1 ? 0 : 1;
     }},
    {"media_kind", 100, [](Sheet& s, Page& p) { s.choose(p, ui2k::kMediaList, 1); },
     [](m3::DriverDevmode& d) { d.Public.dmMediaType = 257; }},
    {"landscape", 100, [](Sheet& s, Page& p) { s.click(p, ui2k::kLandscapeRadio); },
     [](m3::DriverDevmode& d) { d.Public.dmOrientation = m3::kLandscape; }},
    {"copies", 100, [](Sheet& s, Page& p) { s.type(p, ui2k::kCopiesEdit, u"3"); },
     [](m3::DriverDevmode& d) { d.Public.dmCopies = 3; }},
    {"collate_with_copies", 100,
     [](Sheet& s, Page& p) {
         // Collate is disabled at one copy; typing 2 enables it for the click that follows.
         s.type(p, ui2k::kCopiesEdit, u"2");
         s.click(p, ui2k::kCollateCheck);
     },
     [](m3::DriverDevmode& d) {
         d.Public.dmCopies = 2;
         d.Public.dmCollate = d.Public.dmCollate == 1 ? 0 : 1;
     }},
    {"descending", 100, [](Sheet& s, Page& p) { s.click(p, ui2k::kDescendingCheck); },
     [](m3::DriverDevmode& d) { d.Private.PageOrder = 1; }},
    {"monochrome", 100, [](Sheet& s, Page& p) { s.click(p, ui2k::kMonochromeRadio); },
     [](m3::DriverDevmode& d) { d.Public.dmColor = m3::kMonochrome; }},
    {"with_border", 100, [](Sheet& s, Page& p) { s.click(p, ui2k::kBorderRadio); },
     [](m3::DriverDevmode& d) { d.Private.Frame = 1; }},
};
INSTANTIATE_TEST_SUITE_P(Setup, ControlEffects, ::testing::ValuesIn(kSetupCases),
                         [](const auto& info) { return std::string(info.param.name); });

const ControlCase kLayoutCases[] = {
    {"pages_per_sheet_from_one_sets_the_first_order", 200, [](Sheet& s, Page& p) { s.choose(p, ui2k::kNupList, 2); },
     [](m3::DriverDevmode& d) {
         // Leaving one page per sheet writes two fields: the setting takes the list position, 2,
         // and the order starts at 1.
         d.Private.NupSetting = 2;
         d.Private.NupOrder = 1;
     }},
    {"order", 200,
     [](Sheet& s, Page& p) {
         s.choose(p, ui2k::kNupList, 2);
         // The order list is filled by the choice before it, so the two calls cannot be swapped.
         s.choose(p, ui2k::kNupOrderList, 3);
     },
     [](m3::DriverDevmode& d) {
         d.Private.NupSetting = 2;
         // Orders are stored counting from 1, so list position 3 becomes order 4.
         d.Private.NupOrder = 4;
     }},
    {"page_border", 200, [](Sheet& s, Page& p) { s.click(p, ui2k::kNupBorderCheck); },
     [](m3::DriverDevmode& d) { d.Private.NupBorder = 1; }},
    {"paper_from_layout", 200, [](Sheet& s, Page& p) { s.choose(p, ui2k::kPaperList, 2); },
     [](m3::DriverDevmode& d) { d.Public.dmPaperSize = 259; }},
};
INSTANTIATE_TEST_SUITE_P(Layout, ControlEffects, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The brightness, saturation and contrast sliders run from 0 to 255 and are stored less 128: 148
// gives 20, 255 gives 127, 118 gives -10 and 0 gives -128. The edge slider has no such offset, and
// position 4 is stored as 4.
const ControlCase kColorCases[] = {
    {"vivid_tone", 300, [](Sheet& s, Page& p) { s.choose(p, ui2k::kVividList, 4); },
     [](m3::DriverDevmode& d) { d.Private.Image.IP_VividTone = 4; }},
    {"brightness_plus_20", 300, [](Sheet& s, Page& p) { s.slide(p, ui2k::kBrightnessSlider, 148); },
     [](m3::DriverDevmode& d) { d.Private.Image.IP_Brightness = 20; }},
    {"brightness_top_stores_127", 300, [](Sheet& s, Page& p) { s.slide(p, ui2k::kBrightnessSlider, 255); },
     [](m3::DriverDevmode& d) { d.Private.Image.IP_Brightness = 127; }},
    {"saturation", 300, [](Sheet& s, Page& p) { s.slide(p, ui2k::kSaturationSlider, 0); },
     [](m3::DriverDevmode& d) { d.Private.Image.IP_Saturation = -128; }},
    {"contrast", 300, [](Sheet& s, Page& p) { s.slide(p, ui2k::kContrastSlider, 118); },
     [](m3::DriverDevmode& d) { d.Private.Image.IP_Contrast = -10; }},
    {"edge", 300, [](Sheet& s, Page& p) { s.slide(p, ui2k::kEdgeSlider, 4); },
     [](m3::DriverDevmode& d) { d.Private.Image.IP_Edge = 4; }},
    {"effect", 300, [](Sheet& s, Page& p) { s.choose(p, ui2k::kEffectList, 2); },
     [](m3::DriverDevmode& d) { d.Private.Image.IP_EffectType = 2; }},
    {"white", 300, [](Sheet& s, Page& p) { s.click(p, ui2k::kWhiteCheck); },
     [](m3::DriverDevmode& d) { d.Private.Image.IP_White = d.Private.Image.IP_White == 1 ? 0 : 1; }},
    {"noise", 300, [](Sheet& s, Page& p) { s.click(p, ui2k::kNoiseCheck); },
     [](m3::DriverDevmode& d) { d.Private.Image.IP_Noise = d.Private.Image.IP_Noise == 1 ? 0 : 1; }},
    {"preview_every_page", 300, [](Sheet& s, Page& p) { s.choose(p, ui2k::kPreviewList, 2); },
     [](m3::DriverDevmode& d) {
         // One list drives two fields: position 2 turns the preview on and also sets the page
         // field to 1.
         d.Private.Preview = 1;
         d.Private.PreviewPage = 1;
     }},
    {"palette_first_cell", 300, [](Sheet& s, Page& p) { s.click_palette(p, 0); },
     [](m3::DriverDevmode& d) {
         // A palette click sets the three colour balance values together, so a cell that wrote
         // just one of them would fail the comparison.
         d.Private.Image.IP_Red = -32;
         d.Private.Image.IP_Green = 32;
         d.Private.Image.IP_Blue = 0;
     }},
};
INSTANTIATE_TEST_SUITE_P(Color, ControlEffects, ::testing::ValuesIn(kColorCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

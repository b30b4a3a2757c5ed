// The translation of a job's IPP attributes into the package's settings, on a small
// hand-made model: every attribute that reaches the print, and every value the model
// cannot print refused with the attribute named.
#include <gtest/gtest.h>

#include "job_settings.h"

namespace printerapp {
namespace {

// Runs settings_for on one small model and checks the settings that come out, or the message when
// a request is refused. Tests start from a default JobRequest and change just the fields they are
// about, so a wrong result points at one attribute. Further tests cover the helpers around it: the
// vendor attributes with their defaults and value check, media type keywords and custom paper
// names. The expected codes, limits and palette cells all come from this model, so changing a
// number here means changing the tests that rely on it.
ModelCaps small_model() {
    ModelCaps caps;
    caps.model_name = "Test model";
    // A single resolution, so a request for 600 dpi has to be refused.
    caps.resolutions = {300};
    // Each paper pairs the model's own code with the PWG name a job uses. Sizes are in hundredths
    // of a millimetre: 10160 is 101.6 mm, or 4 inches.
    caps.papers = {{"Postcard", 43, "jpn_hagaki_100x148mm", 10000, 14800, 305, 305},
                   {"KG size", 259, "na_index-4x6_4x6in", 10160, 15240, 305, 305}};
    caps.media = {{"Standard paper", 1, "stationery"}, {"Photo paper", 258, "photographic"}};
    caps.min_copies = 1;
    caps.max_copies = 99;
    // The defaults are codes, not positions in the lists: 43 is the postcard and 1 the standard
    // paper.
    caps.default_paper = 43;
    caps.default_media = 1;
    // Not zero, so the defaults test can tell that the image settings were taken from the model.
    caps.image.vivid = 1;
    // Jobs pick a cell by its number, counted from 1. The cell without offsets sits in the middle,
    // so a default that simply took the first cell would be noticed.
    caps.palette = {{-8, 0, 4}, {0, 0, 0}, {8, 0, -4}};
    return caps;
}

TEST(JobSettings, DefaultsComeFromTheModel) {
    const ModelCaps caps = small_model();
    auto s = settings_for(caps, JobRequest{});
    ASSERT_TRUE(s) << s.message();
    EXPECT_EQ(s->paper, 43);
    EXPECT_EQ(s->media, 1);
    // The resolution in dpi is what ends up in `quality`.
    EXPECT_EQ(s->quality, 300);
    EXPECT_EQ(s->copies, 1);
    EXPECT_TRUE(s->color);
    EXPECT_EQ(s->image.vivid, 1);
    EXPECT_EQ(s->orientation, PageOrientation::Auto);
}

TEST(JobSettings, MediaTypeAndSizeChooseTheModelsCodes) {
    const ModelCaps caps = small_model();
    JobRequest r;
    // Both choices are the second entries of their lists, so falling back to the defaults 43 and 1
    // would fail.
    r.media_size = "na_index-4x6_4x6in";
    r.media_type = "photographic";
    auto s = settings_for(caps, r);
    ASSERT_TRUE(s) << s.message();
    EXPECT_EQ(s->paper, 259);
    EXPECT_EQ(s->media, 258);
}

struct BorderCase {
    bool zero_margins;
    Scaling scaling;
    bool border;
};
class BorderFromMediaAndScaling : public ::testing::TestWithParam<BorderCase> {};

TEST_P(BorderFromMediaAndScaling, FillsBorderlessSheetsAndFitsInsideTheBorder) {
    JobRequest r;
    r.zero_margins = GetParam().zero_margins;
    r.scaling = GetParam().scaling;
    auto s = settings_for(small_model(), r);
    ASSERT_TRUE(s) << s.message();
    EXPECT_EQ(s->border, GetParam().border);
    EXPECT_TRUE(s->keep_aspect);
}

// Printing goes borderless only when the sheet has zero margins and the scaling is Auto or Fill.
// Fit keeps the border even on a borderless sheet, and a sheet with margins has one even for Fill.
INSTANTIATE_TEST_SUITE_P(Cases, BorderFromMediaAndScaling,
                         ::testing::Values(BorderCase{true, Scaling::Auto, false}, BorderCase{true, Scaling::Fill, false},
                                           BorderCase{true, Scaling::Fit, true}, BorderCase{false, Scaling::Fill, true},
                                           BorderCase{false, Scaling::Auto, true}));

struct OrientationCase {
    int ipp;
    bool raster;
    PageOrientation expected;
};
class OrientationRequested : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(OrientationRequested, TurnsPhotosButLeavesRasterPagesAsSent) {
    JobRequest r;
    r.orientation = GetParam().ipp;
    r.raster = GetParam().raster;
    auto s = settings_for(small_model(), r);
    ASSERT_TRUE(s) << s.message();
    EXPECT_EQ(s->orientation, GetParam().expected);
}

// IPP counts orientations from 3: portrait, landscape, reverse landscape, reverse portrait, and 7
// for none. The reverse forms map to the same setting as the plain ones, and 0 and 7 leave the
// choice to Auto. A raster page stays at Auto even when landscape is asked for.
INSTANTIATE_TEST_SUITE_P(Cases, OrientationRequested,
                         ::testing::Values(OrientationCase{3, false, PageOrientation::Portrait},
                                           OrientationCase{4, false, PageOrientation::Landscape},
                                           OrientationCase{5, false, PageOrientation::Landscape},
                                           OrientationCase{6, false, PageOrientation::Portrait},
                                           OrientationCase{7, false, PageOrientation::Auto},
                                           OrientationCase{0, false, PageOrientation::Auto},
                                           OrientationCase{4, true, PageOrientation::Auto}));

TEST(JobSettings, VendorAttributesSetTheImageSettings) {
    JobRequest r;
    // Vendor values arrive as text. Booleans are spelled "true" and become 1, and vivid mode "0"
    // must override the model's 1.
    r.vendor = {{"m3-brightness", "-20"},  {"m3-contrast", "15"},       {"m3-saturation", "127"},
                {"m3-vivid-mode", "0"},    {"m3-effect", "3"},          {"m3-white-balance", "true"},
                {"m3-sharpening", "4"},    {"m3-noise-reduction", "true"}, {"m3-color-balance", "3"}};
    auto s = settings_for(small_model(), r);
    ASSERT_TRUE(s) << s.message();
    EXPECT_EQ(s->image.brightness, -20);
    EXPECT_EQ(s->image.contrast, 15);
    EXPECT_EQ(s->image.saturation, 127);
    EXPECT_EQ(s->image.vivid, 0);
    EXPECT_EQ(s->image.effect, 3);
    EXPECT_EQ(s->image.white_balance, 1);
    EXPECT_EQ(s->image.sharpening, 4);
    EXPECT_EQ(s->image.noise_reduction, 1);
    // The number "3" selects the third palette cell, and its three offsets are copied rather than
    // the number.
    EXPECT_EQ(s->image.balance, (std::array<int, 3>{8, 0, -4}));
}

TEST(JobSettings, MonochromeOnlyWhereAsked) {
    JobRequest r;
    r.monochrome = true;
    EXPECT_FALSE(settings_for(small_model(), r)->color);
    // A model without colour turns it off even though the request did not ask for monochrome.
    ModelCaps gray = small_model();
    gray.color = false;
    EXPECT_FALSE(settings_for(gray, JobRequest{})->color);
}

// `what` describes the case in a failure report; `named` must occur in the message so that the
// user learns which attribute to change.
struct RefusedCase {
    const char* what;
    JobRequest request;
    const char* named;  // the message names the attribute
};
class RefusedRequests : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRequests, NameTheAttribute) {
    auto s = settings_for(small_model(), GetParam().request);
    ASSERT_FALSE(s) << GetParam().what;
    EXPECT_NE(s.message().find(GetParam().named), std::string::npos) << s.message();
}

// Takes a plain function pointer, which the captureless lambdas below convert to. It lets a table
// entry build a request that differs from the default in a single field.
JobRequest with(void (*set)(JobRequest&)) {
    JobRequest r;
    set(r);
    return r;
}

// Numbers sit just outside what the model takes: copies run from 1 to 99, brightness stops short
// of 128, and the three palette cells are numbered 1 to 3. White balance is refused as "1"
// although its setting is stored as 1, since the text must be a boolean word. An unknown vendor
// attribute is an error and is not ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequests,
    ::testing::Values(
        RefusedCase{"A3 is no paper of the model", with([](JobRequest& r) { r.media_size = "iso_a3_297x420mm"; }), "media"},
        RefusedCase{"transparency", with([](JobRequest& r) { r.media_type = "transparency"; }), "media-type"},
        RefusedCase{"100 copies", with([](JobRequest& r) { r.copies = 100; }), "copies"},
        RefusedCase{"0 copies", with([](JobRequest& r) { r.copies = 0; }), "copies"},
        RefusedCase{"600 dpi", with([](JobRequest& r) { r.resolution = 600; }), "printer-resolution"},
        RefusedCase{"brightness 128", with([](JobRequest& r) { r.vendor["m3-brightness"] = "128"; }), "m3-brightness"},
        RefusedCase{"brightness text", with([](JobRequest& r) { r.vendor["m3-brightness"] = "bright"; }), "m3-brightness"},
        RefusedCase{"palette cell 0", with([](JobRequest& r) { r.vendor["m3-color-balance"] = "0"; }), "m3-color-balance"},
        RefusedCase{"palette cell past the end", with([](JobRequest& r) { r.vendor["m3-color-balance"] = "4"; }),
                    "m3-color-balance"},
        RefusedCase{"white balance 1", with([](JobRequest& r) { r.vendor["m3-white-balance"] = "1"; }),
                    "m3-white-balance"},
        RefusedCase{"unknown vendor attribute", with([](JobRequest& r) { r.vendor["m3-sparkle"] = "1"; }), "m3-sparkle"}));

// Each default goes through the same check as a job's value, where nullopt means accepted. A
// default outside its own range would be offered to clients and then refused.
TEST(VendorAttributes, DefaultsAreValuesTheyTake) {
    const ModelCaps caps = small_model();
    for (const VendorAttribute& a : vendor_attributes(caps)) {
        EXPECT_EQ(check_vendor_value(caps, a.name, vendor_default(caps, a.name)), std::nullopt) << a.name;
    }
    EXPECT_EQ(vendor_default(caps, "m3-color-balance"), "2");  // the cell with no offsets
}

// Without cells there is no number a job could pick, so the attribute must not be offered at all.
TEST(VendorAttributes, NoBalanceWithoutAPalette) {
    ModelCaps caps = small_model();
    caps.palette.clear();
    for (const VendorAttribute& a : vendor_attributes(caps)) EXPECT_STRNE(a.name, "m3-color-balance");
}

struct KeywordCase {
    const char* kind;
    const char* keyword;
};
class MediaTypeKeywords : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(MediaTypeKeywords, RegisteredWhereOneFitsVendorOtherwise) {
    EXPECT_EQ(media_type_keyword(GetParam().kind), GetParam().keyword);
}

// The last kind fits no registered keyword, so one is built from its name: lower case, brackets
// dropped, spaces turned into hyphens, behind a vendor prefix.
INSTANTIATE_TEST_SUITE_P(Cases, MediaTypeKeywords,
                         ::testing::Values(KeywordCase{"Standard paper", "stationery"},
                                           KeywordCase{"Photo paper", "photographic"},
                                           KeywordCase{"Sticker paper", "labels"},
                                           KeywordCase{"Canvas (fine art)", "com.m3-canvas-fine-art"}));

// The size in the name is dropped and written anew from the measured values: 9999 is 99.99 mm and
// rounds to 100, while 20320 gives 203.2 although the name says 203. A whole number carries no
// decimal. The 16 of "16-sticker" stays because it is not part of a size.
TEST(CustomPwgName, NameWithoutTheSizeAndMillimetresToATenth) {
    EXPECT_EQ(custom_pwg_name("Sticker sheet 100 x 148 mm", 9999, 14800), "om_sticker-sheet_100x148mm");
    EXPECT_EQ(custom_pwg_name("16-sticker sheet", 10000, 14800), "om_16-sticker-sheet_100x148mm");
    EXPECT_EQ(custom_pwg_name("Wide card 4 x 8 in (102 x 203 mm)", 10160, 20320), "om_wide-card_101.6x203.2mm");
}

}  // namespace
}  // namespace printerapp

// The adjustment dialog's rules without its windows: which groups the model shows, the
// effect that greys out the colour settings, the sliders' positions and labels, and
// what OK, Cancel and Default do to the settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cmdlib/preview/adjustment.h"

namespace {

using namespace m3::cmd::preview;

// Switches on the nine groups of the dialog; every other field stays zero.
m3::GUISetting all_enabled() {
    m3::GUISetting g{};
    g.ShowColorVividTone = g.ShowColorBrightness = g.ShowColorSaturation = g.ShowColorContrast = m3::kGuiShownEnabled;
    g.ShowColorEdge = g.ShowColorRGB = g.ShowColorEffect = g.ShowColorWhite = g.ShowColorNoise = m3::kGuiShownEnabled;
    return g;
}

// Distinct nonzero values, so that a write to the wrong field shows. Carried[7] and ExposureNum
// stand for data that the dialog's controls do not edit. Each call returns a fresh copy, which
// lets tests compare against the original.
PreviewSettings page_settings() {
    PreviewSettings s;
    s.image.IP_Brightness = 10;
    s.image.IP_Saturation = -5;
    s.image.IP_Edge = 1;
    s.image.Carried[7] = 0x5A;
    s.shot.ExposureNum = 17;
    return s;
}

// The offsets are signed but stored in unsigned bytes: -8 is kept as 248 and has to be read back
// as -8. Cell 0 has zero offsets, so it is the one that matches page_settings().
std::vector<m3::ColorParam> small_palette() {
    return {{0, 0, 0, 0}, {static_cast<std::uint8_t>(-8), 4, 0, 0}, {8, static_cast<std::uint8_t>(-4), 2, 0}};
}

// The states are mixed so that most swapped switches would show. ShowColorRGB governs the palette,
// and a value outside 0 to 2 counts as 0.
TEST(ControlGroupsTest, EachGroupTakesItsOwnSwitch) {
    m3::GUISetting g{};
    g.ShowColorVividTone = 2;
    g.ShowColorBrightness = 1;
    g.ShowColorSaturation = 0;
    g.ShowColorContrast = 2;
    g.ShowColorEdge = 1;
    g.ShowColorRGB = 2;
    g.ShowColorEffect = 0;
    g.ShowColorWhite = 2;
    g.ShowColorNoise = 7;  // not a state: hidden
    g.ShowColorPreview = 2;
    const ControlGroups groups(g);
    const std::pair<Group, std::int16_t> expected[] = {
        {Group::VividTone, 2}, {Group::Brightness, 1}, {Group::Saturation, 0}, {Group::Contrast, 2}, {Group::Edge, 1},
        {Group::Palette, 2},   {Group::Effect, 0},     {Group::White, 2},      {Group::Noise, 0}};
    for (auto [group, state] : expected) {
        EXPECT_EQ(groups.state(group), state) << static_cast<int>(group);
    }
}

TEST(ControlGroupsTest, GroupsNameTheirControls) {
    // The order of the ids counts as well. begin and end come from separate calls, so
    // group_controls has to return views of the same storage for this range to be valid.
    EXPECT_EQ(std::vector<int>(group_controls(Group::Brightness).begin(), group_controls(Group::Brightness).end()),
              (std::vector<int>{3011, 3001, 3012}));
    EXPECT_EQ(std::vector<int>(group_controls(Group::Palette).begin(), group_controls(Group::Palette).end()),
              (std::vector<int>{3021, 3022}));
    EXPECT_EQ(std::vector<int>(group_controls(Group::Noise).begin(), group_controls(Group::Noise).end()),
              (std::vector<int>{3007}));
}

TEST(ControlGroupsTest, AnEffectDisablesTheColourGroupsAndNoneRestoresThem) {
    m3::GUISetting g = all_enabled();
    g.ShowColorContrast = m3::kGuiHidden;  // stays hidden through every effect
    g.ShowColorWhite = m3::kGuiShownDisabled;
    // The arguments are the settings to start from, the image settings that Default returns to,
    // the model's switches and the palette.
    Adjustment a(page_settings(), page_settings().image, &g, small_palette());
    ASSERT_TRUE(a.choose_effect(3));
    // Saturation and the palette go from enabled to disabled; White was disabled by the model
    // already and stays so.
    for (Group group : {Group::Saturation, Group::Palette, Group::White}) {
        EXPECT_EQ(a.groups().state(group), m3::kGuiShownDisabled) << static_cast<int>(group);
    }
    EXPECT_EQ(a.groups().state(Group::Contrast), m3::kGuiHidden);
    for (Group group : {Group::Brightness, Group::Edge, Group::Effect, Group::Noise, Group::VividTone}) {
        EXPECT_TRUE(a.groups().enabled(group)) << static_cast<int>(group);
    }
    // Position 200 is valid for this slider, so the refusal comes from the group's state alone.
    EXPECT_FALSE(a.move_slider(Slider::Saturation, 200)) << "a disabled slider moved";
    EXPECT_FALSE(a.pick_cell(1)) << "a disabled palette took a cell";

    // Effect 0 brings back the state the model gave each group instead of enabling them all: White
    // stays disabled and Contrast hidden.
    ASSERT_TRUE(a.choose_effect(0));
    EXPECT_EQ(a.groups().state(Group::Saturation), m3::kGuiShownEnabled);
    EXPECT_EQ(a.groups().state(Group::Palette), m3::kGuiShownEnabled);
    EXPECT_EQ(a.groups().state(Group::White), m3::kGuiShownDisabled);
    EXPECT_EQ(a.groups().state(Group::Contrast), m3::kGuiHidden);
}

// The greying has to follow from the settings passed to the constructor, without any call to
// choose_effect.
TEST(ControlGroupsTest, ADialogOpenedOnAnEffectStartsWithTheColourGroupsDisabled) {
    const m3::GUISetting g = all_enabled();
    PreviewSettings s = page_settings();
    s.image.IP_EffectType = 5;
    const Adjustment a(s, s.image, &g, {});
    EXPECT_EQ(a.groups().state(Group::Saturation), m3::kGuiShownDisabled);
    EXPECT_EQ(a.groups().state(Group::White), m3::kGuiShownDisabled);
}

// One setting and how its slider shows it. Brightness, saturation and contrast add 128 to the
// value, so -128 to 127 becomes 0 to 255; edge uses the value as the position.
struct SliderCase {
    const char* name;
    Slider slider;
    std::int8_t value;
    int position;
    const char* label;
};

class SliderMappingTest : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderMappingTest, ValueGivesPositionAndLabelAndBack) {
    const SliderCase& c = GetParam();
    EXPECT_EQ(slider_position(c.slider, c.value), c.position);
    // Labels are padded on the left to three characters, as in "  0" and " -5"; "-128" takes four.
    EXPECT_EQ(slider_label(c.value), c.label);
    EXPECT_EQ(slider_value(c.slider, c.position), c.value);
}

// The cases cover both ends of the scales and a value between them: -5 for contrast gives position
// 128 - 5 = 123.
INSTANTIATE_TEST_SUITE_P(
    Sliders, SliderMappingTest,
    ::testing::Values(SliderCase{"BrightnessLowest", Slider::Brightness, -128, 0, "-128"},
                      SliderCase{"BrightnessZero", Slider::Brightness, 0, 128, "  0"},
                      SliderCase{"SaturationHighest", Slider::Saturation, 127, 255, "127"},
                      SliderCase{"ContrastSmall", Slider::Contrast, -5, 123, " -5"},
                      SliderCase{"EdgeOff", Slider::Edge, 0, 0, "  0"},
                      SliderCase{"EdgeStrongest", Slider::Edge, 4, 4, "  4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SliderRangeTest, EdgeRangeEndsAtFourAndOutOfRangeIsRefused) {
    EXPECT_EQ(slider_range(Slider::Edge).high, 4);
    EXPECT_EQ(slider_position(Slider::Edge, 4), slider_range(Slider::Edge).high);
    // The two directions treat bad input differently: a stored value past the end is clamped to
    // the last position, while a position outside the range gives no value at all.
    EXPECT_EQ(slider_position(Slider::Edge, 9), 4) << "a stored level beyond the scale still lands on it";
    EXPECT_EQ(slider_value(Slider::Edge, 5), std::nullopt);
    EXPECT_EQ(slider_value(Slider::Brightness, 256), std::nullopt);
    EXPECT_EQ(slider_value(Slider::Brightness, -1), std::nullopt);
}

TEST(AdjustmentTest, OpenedOnBrightnessLowestShowsSliderAtZero) {
    const m3::GUISetting g = all_enabled();
    PreviewSettings s = page_settings();
    s.image.IP_Brightness = -128;
    s.image.IP_Edge = 4;
    const Adjustment a(s, s.image, &g, {});
    EXPECT_EQ(a.slider_position(Slider::Brightness), 0);
    EXPECT_EQ(a.slider_label(Slider::Brightness), "-128");
    EXPECT_EQ(a.slider_position(Slider::Edge), slider_range(Slider::Edge).high);
}

// Accepting copies nothing unless something changed, so what an earlier opening left in the
// preview survives.
TEST(AdjustmentTest, AcceptingWithoutAChangeTouchesNothing) {
    const m3::GUISetting g = all_enabled();
    Adjustment a(page_settings(), page_settings().image, &g, small_palette());
    // Controls set to what they already show change nothing.
    EXPECT_FALSE(a.move_slider(Slider::Brightness, 138));
    EXPECT_FALSE(a.choose_effect(0));
    EXPECT_FALSE(a.set_check(Check::White, false));
    // The page's red, green and blue offsets are zero, which is what cell 0 holds, so picking it
    // is no change.
    EXPECT_FALSE(a.pick_cell(0));
    EXPECT_FALSE(a.changed());
    // These values differ from the dialog's own settings, so an unconditional copy would show up.
    PreviewSettings preview{};
    preview.image.IP_Brightness = 99;  // what an earlier opening left in the preview
    preview.shot.ExposureNum = 3;
    const PreviewSettings before = preview;
    a.accept_into(preview);
    EXPECT_TRUE(same_settings(preview, before));
}

// Uses each kind of control once or more, then checks the fields they write: position 200 gives
// 200 - 128 = 72 and position 0 gives -128, while edge takes its 3 directly. Saturation is left
// alone and must keep -5.
TEST(AdjustmentTest, EachControlWritesItsOwnSetting) {
    const m3::GUISetting g = all_enabled();
    Adjustment a(page_settings(), page_settings().image, &g, small_palette());
    EXPECT_TRUE(a.choose_vivid_tone(4));
    EXPECT_TRUE(a.move_slider(Slider::Brightness, 200));
    EXPECT_TRUE(a.move_slider(Slider::Contrast, 0));
    EXPECT_TRUE(a.move_slider(Slider::Edge, 3));
    EXPECT_TRUE(a.set_check(Check::Noise, true));
    EXPECT_TRUE(a.set_check(Check::White, true));
    // Cell 2 holds 8, 252 and 2, and the 252 has to arrive in IP_Green as -4.
    EXPECT_TRUE(a.pick_cell(2));
    const m3::ImageSettings& s = a.settings().image;
    EXPECT_EQ(s.IP_VividTone, 4);
    EXPECT_EQ(s.IP_Brightness, 72);
    EXPECT_EQ(s.IP_Contrast, -128);
    EXPECT_EQ(s.IP_Saturation, -5);
    EXPECT_EQ(s.IP_Edge, 3);
    EXPECT_EQ(s.IP_Noise, 1);
    EXPECT_EQ(s.IP_White, 1);
    EXPECT_EQ(s.IP_Red, 8);
    EXPECT_EQ(s.IP_Green, -4);
    EXPECT_EQ(s.IP_Blue, 2);
    EXPECT_EQ(a.selected_cell(), 2);
    EXPECT_EQ(s.Carried[7], 0x5A) << "bytes the dialog does not edit are carried";
    PreviewSettings preview = page_settings();
    // With a change made, accepting hands over the complete settings, not just the edited fields.
    a.accept_into(preview);
    EXPECT_TRUE(same_settings(preview, a.settings()));
}

// Tone 4 is accepted in the test above, so 5 is the first one refused. Cells are limited by the
// palette's length, here 3, and not by the size of the grid. A refused call must not mark the
// settings as changed.
TEST(AdjustmentTest, OutOfRangeItemsAndCellsAreRefused) {
    const m3::GUISetting g = all_enabled();
    Adjustment a(page_settings(), page_settings().image, &g, small_palette());
    EXPECT_FALSE(a.choose_vivid_tone(5));
    EXPECT_FALSE(a.choose_effect(12));
    EXPECT_FALSE(a.choose_effect(-1));
    EXPECT_FALSE(a.pick_cell(3)) << "a cell past the model's palette";
    EXPECT_FALSE(a.pick_cell(-1));
    EXPECT_FALSE(a.changed());
}

// A null model is valid input: all groups count as hidden, and a hidden group refuses changes just
// as a disabled one does.
TEST(AdjustmentTest, WithoutTheModelEveryGroupIsHiddenAndKeepsItsSetting) {
    Adjustment a(page_settings(), page_settings().image, nullptr, {});
    for (int i = 0; i < kGroupCount; ++i) {
        EXPECT_FALSE(a.groups().shown(static_cast<Group>(i))) << i;
    }
    EXPECT_FALSE(a.move_slider(Slider::Brightness, 0));
    EXPECT_FALSE(a.choose_effect(3));
    EXPECT_FALSE(a.set_check(Check::Noise, true));
    EXPECT_TRUE(same_settings(a.settings(), page_settings()));
}

TEST(AdjustmentTest, DefaultGoesBackToThePageAsItWasWhenThePreviewOpened) {
    const m3::GUISetting g = all_enabled();
    PreviewSettings adjusted_before = page_settings();  // an earlier opening was accepted
    adjusted_before.image.IP_Brightness = 90;
    adjusted_before.image.IP_EffectType = 3;
    // The dialog starts from brightness 90 and effect 3, while Default has to return to the second
    // argument, with brightness 10 and no effect.
    Adjustment a(adjusted_before, page_settings().image, &g, small_palette());
    ASSERT_TRUE(a.restore_defaults());
    const m3::ImageSettings opened = page_settings().image;
    // Compares the whole structure, so the carried bytes must come back too.
    EXPECT_EQ(std::memcmp(&a.settings().image, &opened, sizeof opened), 0);
    // Changed is measured against what this dialog was opened with, so going back to the page's
    // first settings counts as a change that OK must hand on.
    EXPECT_TRUE(a.changed());
    EXPECT_TRUE(a.groups().enabled(Group::Saturation)) << "the effect's greying went with it";
    EXPECT_EQ(a.selected_cell(), 0);
    EXPECT_FALSE(a.restore_defaults()) << "a second Default has nothing to undo";
}

}  // namespace

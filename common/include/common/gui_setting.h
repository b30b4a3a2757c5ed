/*
 * Defines the fixed record through which a model switches parts of the user interface on and off.
 * The caller passes its own GUISetting to an export of type GetGUISettingFn and can rely on the
 * switches only after a return of 0. The first four decide on whole pages and the other 27 on
 * single controls, and the two kinds have to be tested differently. The record carries no size or
 * version, so both modules must be built with the same field order.
 */
#pragma once
// GUISetting: which property pages and controls the settings pages and the preview
// show; 62 bytes, 31 16-bit switches, packed. For the four page switches any non-zero
// value adds the page; a control switch is 0 hidden, 1 shown disabled, 2 shown enabled.
#include "common/record_layout.h"

namespace m3 {

// The 16-bit underlying type matches the width of the switches. The three states apply to controls
// only: a page switch of 2 or -1 adds its page just as 1 does, so compare it with kGuiHidden, not
// with 1.
enum : std::int16_t { kGuiHidden = 0, kGuiShownDisabled = 1, kGuiShownEnabled = 2 };

#pragma pack(push, 1)
// A zero-filled record hides every page and every control.
struct GUISetting {
    std::int16_t ShowPropertySetup;
    std::int16_t ShowPropertyLayout;
    std::int16_t ShowPropertyColor;
    std::int16_t ShowPropertyUtility;
    // The control switches start here, at offset 8, grouped in the order of the pages above: ten
    // Setup, four Layout, ten Color and three Utility.
    std::int16_t ShowSetupSrcPaperSize;
    std::int16_t ShowSetupOutputPaperSize;
    std::int16_t ShowSetupMediaKind;
    std::int16_t ShowSetupQuality;
    std::int16_t ShowSetupOrientation;
    std::int16_t ShowSetupCopies;
    std::int16_t ShowSetupCollate;
    std::int16_t ShowSetupDescending;
    // A three-state control switch in the Setup group, unlike ShowPropertyColor, which adds a
    // page.
    std::int16_t ShowSetupColor;
    std::int16_t ShowSetupFrame;
    std::int16_t ShowLayoutAspectRatio;
    std::int16_t ShowLayoutNup;
    std::int16_t ShowLayoutNupOrder;
    std::int16_t ShowLayoutNupBorder;
    std::int16_t ShowColorVividTone;
    std::int16_t ShowColorBrightness;
    std::int16_t ShowColorSaturation;
    std::int16_t ShowColorContrast;
    std::int16_t ShowColorEdge;
    std::int16_t ShowColorRGB;
    std::int16_t ShowColorEffect;
    std::int16_t ShowColorWhite;
    std::int16_t ShowColorNoise;
    std::int16_t ShowColorPreview;
    std::int16_t ShowUtilityStatus;
    std::int16_t ShowUtilityMainte;
    std::int16_t ShowUtilityHomePage;
};
#pragma pack(pop)

inline constexpr std::size_t kGUISettingSize = 62;
static_assert(sizeof(GUISetting) == kGUISettingSize);
// With 2-byte switches an offset is twice the field's index: ShowColorPreview has index 27, hence
// 54. A switch inserted in the middle moves each later one by 2 and fails their checks.
M3_ASSERT_OFFSET(GUISetting, ShowPropertySetup, 0);
M3_ASSERT_OFFSET(GUISetting, ShowPropertyLayout, 2);
M3_ASSERT_OFFSET(GUISetting, ShowPropertyColor, 4);
M3_ASSERT_OFFSET(GUISetting, ShowPropertyUtility, 6);
M3_ASSERT_OFFSET(GUISetting, ShowSetupSrcPaperSize, 8);
M3_ASSERT_OFFSET(GUISetting, ShowSetupOutputPaperSize, 10);
M3_ASSERT_OFFSET(GUISetting, ShowSetupMediaKind, 12);
M3_ASSERT_OFFSET(GUISetting, ShowSetupQuality, 14);
M3_ASSERT_OFFSET(GUISetting, ShowSetupOrientation, 16);
M3_ASSERT_OFFSET(GUISetting, ShowSetupCopies, 18);
M3_ASSERT_OFFSET(GUISetting, ShowSetupCollate, 20);
M3_ASSERT_OFFSET(GUISetting, ShowSetupDescending, 22);
M3_ASSERT_OFFSET(GUISetting, ShowSetupColor, 24);
M3_ASSERT_OFFSET(GUISetting, ShowSetupFrame, 26);
M3_ASSERT_OFFSET(GUISetting, ShowLayoutAspectRatio, 28);
M3_ASSERT_OFFSET(GUISetting, ShowLayoutNup, 30);
M3_ASSERT_OFFSET(GUISetting, ShowLayoutNupOrder, 32);
M3_ASSERT_OFFSET(GUISetting, ShowLayoutNupBorder, 34);
M3_ASSERT_OFFSET(GUISetting, ShowColorVividTone, 36);
M3_ASSERT_OFFSET(GUISetting, ShowColorBrightness, 38);
M3_ASSERT_OFFSET(GUISetting, ShowColorSaturation, 40);
M3_ASSERT_OFFSET(GUISetting, ShowColorContrast, 42);
M3_ASSERT_OFFSET(GUISetting, ShowColorEdge, 44);
M3_ASSERT_OFFSET(GUISetting, ShowColorRGB, 46);
M3_ASSERT_OFFSET(GUISetting, ShowColorEffect, 48);
M3_ASSERT_OFFSET(GUISetting, ShowColorWhite, 50);
M3_ASSERT_OFFSET(GUISetting, ShowColorNoise, 52);
M3_ASSERT_OFFSET(GUISetting, ShowColorPreview, 54);
M3_ASSERT_OFFSET(GUISetting, ShowUtilityStatus, 56);
M3_ASSERT_OFFSET(GUISetting, ShowUtilityMainte, 58);
// The last switch ends at 60 + 2 = 62, so one added after it passes the offset checks and is
// caught by the size check alone.
M3_ASSERT_OFFSET(GUISetting, ShowUtilityHomePage, 60);

// The specification library's export that fills it: 0 success, -1 failure.
using GetGUISettingFn = int (*)(GUISetting*);

}  // namespace m3

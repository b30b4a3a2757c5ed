// The adjustment dialog: the image settings of the page, each shown by the control the
// model offers, and the page before and after them.
#include <array>

#include "cmdlib/preview/dialog_context.h"
#include "cmdlib/preview/paint.h"
#include "host/window/controls.h"
#include "host/window/dialog.h"
#include "host/window/resources.h"

namespace m3::cmd::preview {

using namespace host::win;

namespace {

// These four are the first of consecutive resource numbers, one per item: the five vivid tones use
// icons 10040 to 10044, the twelve effects icons 10050 to 10061.
constexpr int kVividIcon = 10040;
constexpr int kVividText = 20020;
constexpr int kEffectIcon = 10050;
constexpr int kEffectText = 20030;
constexpr int kPaletteBitmap = 15001;
constexpr int kIconSize = 32;

// Ties a slider's meaning to its track bar and to the label that shows its value; setup, display
// and scrolling all walk the table below.
struct SliderControl {
    Slider slider;
    int control;
    int value_label;
};
constexpr SliderControl kSliders[] = {
    {Slider::Brightness, kBrightnessSlider, kBrightnessValue},
    {Slider::Saturation, kSaturationSlider, kSaturationValue},
    {Slider::Contrast, kContrastSlider, kContrastValue},
    {Slider::Edge, kEdgeSlider, kEdgeValue},
};

struct Tip {
    int control;
    int text;
};
constexpr Tip kTips[] = {
    {kVividToneCombo, 21030},   {kBrightnessSlider, 21031}, {kSaturationSlider, 21032}, {kContrastSlider, 21033},
    {kEdgeSlider, 21034},       {kPaletteControl, 21035},   {kEffectCombo, 21036},      {kWhiteCheck, 21037},
    {kNoiseCheck, 21038},       {kDefaultButton, 21040},
};

// Null until WM_INITDIALOG has stored the pointer, so messages that arrive earlier find no
// context.
AdjustmentContext* context_of(HWND dialog) {
    return reinterpret_cast<AdjustmentContext*>(get_window_long_ptr(dialog, DWLP_USER));
}

// Item i stands for setting value i, because command passes the selected index straight to the
// adjustment. The caller owns the returned image list and must destroy it.
HIMAGELIST fill_combo(HWND dialog, int control, host::ModuleHandle resources, int icon_base, int text_base,
                      int count) {
    HIMAGELIST icons = image_list_create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK, count, 0);
    for (int i = 0; i < count; ++i) {
        if (HICON icon = load_icon(resources, icon_base + i)) {
            image_list_add_icon(icons, icon);
            // The image list keeps its own copy of the picture, so the loaded icon can go at once.
            destroy_icon(icon);
        }
        const std::u16string text = load_string_w(resources, text_base + i);
        send_dlg_item_message(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return icons;
}

// Makes one tooltip window per control and records it in the context for release to destroy. A
// control that is absent or has no text is passed over, as tips are optional.
void add_tooltips(HWND dialog, AdjustmentContext& ctx) {
    for (const Tip& tip : kTips) {
        HWND control = get_dlg_item(dialog, tip.control);
        std::u16string text = load_string_w(ctx.preview.resources, tip.text);
        if (control == nullptr || text.empty()) {
            continue;
        }
        HWND window = create_window(0, TOOLTIPS_CLASS, u"", TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, dialog, 0,
                                    nullptr, nullptr);
        if (window == nullptr) {
            continue;
        }
        TOOLINFO info;
        // uId holds a window handle rather than a number, and the tooltip subclasses that control
        // to see its mouse messages, so the dialog need not relay them.
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = dialog;
        info.uId = reinterpret_cast<UINT_PTR>(control);
        info.lpszText = text.data();
        send_message(window, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        ctx.tooltips.push_back(window);
    }
}

// Shows, hides, enables and greys every group as the adjustment says now.
void apply_groups(HWND dialog, const ControlGroups& groups) {
    // The cast relies on the Group values running from 0 to kGroupCount - 1 without gaps.
    for (int g = 0; g < kGroupCount; ++g) {
        const Group group = static_cast<Group>(g);
        for (int id : group_controls(group)) {
            HWND control = get_dlg_item(dialog, id);
            show_window(control, groups.shown(group) ? SW_SHOW : SW_HIDE);
            // A hidden group is never enabled, so its controls are disabled as well and cannot
            // take keyboard input while out of sight.
            enable_window(control, groups.enabled(group) ? kYes : kNo);
        }
    }
}

// Sets every control from the adjustment's copy.
void show_settings(HWND dialog, const Adjustment& a) {
    const ImageSettings& s = a.settings().image;
    // Setting a selection, position or check from code raises no change notification, so filling
    // the controls does not come back through command or slider_moved.
    send_dlg_item_message(dialog, kVividToneCombo, CB_SETCURSEL, static_cast<WPARAM>(s.IP_VividTone), 0);
    send_dlg_item_message(dialog, kEffectCombo, CB_SETCURSEL, static_cast<WPARAM>(s.IP_EffectType), 0);
    for (const SliderControl& c : kSliders) {
        send_dlg_item_message(dialog, c.control, TBM_SETPOS, kYes, a.slider_position(c.slider));
        const std::string label = a.slider_label(c.slider);
        // Widens the label character by character, which is right for ASCII text only.
        set_dlg_item_text(dialog, c.value_label, std::u16string(label.begin(), label.end()));
    }
    check_dlg_button(dialog, kWhiteCheck, s.IP_White == 1 ? BST_CHECKED : BST_UNCHECKED);
    check_dlg_button(dialog, kNoiseCheck, s.IP_Noise == 1 ? BST_CHECKED : BST_UNCHECKED);
    apply_groups(dialog, a.groups());
    // No background erase is asked for, as the palette is drawn over its whole area again and
    // erasing first would flicker.
    invalidate_rect(get_dlg_item(dialog, kPaletteControl), nullptr, kNo);
}

// Only marks the control as stale; the costly processing happens later, when WM_DRAWITEM arrives.
// The untouched page beside it does not depend on the settings and is left alone.
void redraw_adjusted(HWND dialog) { invalidate_rect(get_dlg_item(dialog, kAdjustedPreview), nullptr, kNo); }

void initialise(HWND dialog, AdjustmentContext& ctx) {
    host::ModuleHandle resources = ctx.preview.resources;
    add_tooltips(dialog, ctx);
    ctx.vivid_icons = fill_combo(dialog, kVividToneCombo, resources, kVividIcon, kVividText, kVividToneItems);
    ctx.effect_icons = fill_combo(dialog, kEffectCombo, resources, kEffectIcon, kEffectText, kEffectItems);
    for (const SliderControl& c : kSliders) {
        const SliderRange r = slider_range(c.slider);
        // The ranges must be set before show_settings runs, because a track bar forces any
        // position into its current range.
        send_dlg_item_message(dialog, c.control, TBM_SETRANGE, kYes, make_lparam(r.low, r.high));
    }
    ctx.palette_bitmap = load_bitmap(resources, kPaletteBitmap);
    if (HWND palette = get_dlg_item(dialog, kPaletteControl)) {
        // The property goes on before the window procedure is swapped, so that
        // palette_control_proc can find the context from its first message. The old procedure is
        // kept for release to put back.
        set_prop(palette, kPaletteContextProp, reinterpret_cast<LONG_PTR>(&ctx));
        ctx.palette_previous = reinterpret_cast<WNDPROC>(
            set_window_long_ptr(palette, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&palette_control_proc)));
    }
    show_settings(dialog, ctx.adjustment);
}

// Undoes initialise. It runs on WM_DESTROY, when the dialog's child windows still exist, so the
// palette control can still be found.
void release(HWND dialog, AdjustmentContext& ctx) {
    if (HWND palette = get_dlg_item(dialog, kPaletteControl); palette != nullptr && ctx.palette_previous != nullptr) {
        // The old procedure returns before the property goes, so the replacement never runs
        // without its context.
        set_window_long_ptr(palette, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ctx.palette_previous));
        remove_prop(palette, kPaletteContextProp);
    }
    for (HWND tip : ctx.tooltips) {
        destroy_window(tip);
    }
    ctx.tooltips.clear();
    image_list_destroy(ctx.vivid_icons);
    image_list_destroy(ctx.effect_icons);
    delete_bitmap(ctx.palette_bitmap);
    // The dialog does not own the context, so no handle to a destroyed object may stay behind in
    // it.
    ctx.vivid_icons = ctx.effect_icons = nullptr;
    ctx.palette_bitmap = nullptr;
}

bool command(HWND dialog, AdjustmentContext& ctx, int id, WORD code) {
    Adjustment& a = ctx.adjustment;
    switch (id) {
        case kVividToneCombo:
        case kEffectCombo: {
            if (code != CBN_SELCHANGE) return false;
            // With nothing selected this is CB_ERR, which is -1 and is refused by the range check
            // of either setter.
            const auto item = static_cast<int>(send_dlg_item_message(dialog, id, CB_GETCURSEL, 0, 0));
            const bool changed = id == kVividToneCombo ? a.choose_vivid_tone(item) : a.choose_effect(item);
            // An effect greys or frees other groups, so the controls must follow it; vivid tone
            // has no such influence.
            if (id == kEffectCombo) apply_groups(dialog, a.groups());
            if (changed) redraw_adjusted(dialog);
            return true;
        }
        case kWhiteCheck:
        case kNoiseCheck: {
            const bool checked = is_dlg_button_checked(dialog, id) == BST_CHECKED;
            // The notification code is not looked at: one that leaves the box as it was makes
            // set_check answer false, and nothing is redrawn.
            if (a.set_check(id == kWhiteCheck ? Check::White : Check::Noise, checked)) redraw_adjusted(dialog);
            return true;
        }
        case kDefaultButton:
            a.restore_defaults();
            // Every control is set again, since the defaults may differ in any setting and in the
            // effect that greys the groups.
            show_settings(dialog, a);
            redraw_adjusted(dialog);
            return true;
        case IDOK:
            // Neither closing button writes to the preview here. The result code tells the opener
            // which one was used, and accept_into remains to be called for OK.
            end_dialog(dialog, IDOK);
            return true;
        case IDCANCEL:
            end_dialog(dialog, IDCANCEL);
            return true;
    }
    return false;
}

void slider_moved(HWND dialog, AdjustmentContext& ctx, HWND control, WORD code) {
    const int id = get_dlg_ctrl_id(control);
    for (const SliderControl& c : kSliders) {
        if (c.control != id) continue;
        const auto position = static_cast<int>(send_message(control, TBM_GETPOS, 0, 0));
        // The answer is ignored on purpose of the redraw below: dragging stores each step, so on
        // release the value is usually in place already and the call reports no change.
        ctx.adjustment.move_slider(c.slider, position);
        // Read back from the copy rather than from the position, so a refused move leaves the
        // label on the value still in force.
        const std::string label = ctx.adjustment.slider_label(c.slider);
        set_dlg_item_text(dialog, c.value_label, std::u16string(label.begin(), label.end()));
        // The picture is made again only when the slider is let go, not at every step.
        if (code == TB_ENDTRACK || code == TB_THUMBPOSITION) redraw_adjusted(dialog);
    }
}

}  // namespace

INT_PTR adjustment_dialog_proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        set_window_long_ptr(dialog, DWLP_USER, lp);
        // The context arrives as the creation parameter and must outlive the dialog, since later
        // messages reach it through the stored pointer.
        if (auto* ctx = reinterpret_cast<AdjustmentContext*>(lp)) initialise(dialog, *ctx);
        return kYes;
    }
    // The combo boxes measure their items as they are made, before WM_INITDIALOG.
    if (msg == WM_MEASUREITEM) {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        if (item == nullptr || item->CtlType != ODT_COMBOBOX) return kNo;
        item->itemHeight = kComboItemHeight;
        return kYes;
    }
    AdjustmentContext* ctx = context_of(dialog);
    if (ctx == nullptr) {
        return kNo;
    }
    switch (msg) {
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (item == nullptr) return kNo;
            switch (item->CtlID) {
                case kVividToneCombo: draw_combo_item(*item, ctx->vivid_icons); return kYes;
                case kEffectCombo: draw_combo_item(*item, ctx->effect_icons); return kYes;
                case kPagePreview:
                case kAdjustedPreview:
                    // Both pictures come from the same session and settings; only the processing
                    // differs, so the left one of the pair of identifiers shows the page before
                    // adjustment and the other after it.
                    paint_preview(item->hDC, item->rcItem, ctx->preview.session, ctx->adjustment.settings(),
                                  item->CtlID == kPagePreview ? Processing::None : Processing::WithSettings,
                                  ctx->preview.image_library);
                    return kYes;
            }
            return kNo;
        }
        case WM_COMMAND:
            return command(dialog, *ctx, loword(wp), hiword(wp)) ? kYes : kNo;
        case WM_HSCROLL:
            slider_moved(dialog, *ctx, reinterpret_cast<HWND>(lp), loword(wp));
            return kYes;
        // The palette control reports a new choice with this message, and only the picture remains
        // to be refreshed here.
        case kPalettePicked:
            redraw_adjusted(dialog);
            return kYes;
        case WM_DESTROY:
            release(dialog, *ctx);
            return kNo;
    }
    return kNo;
}

}  // namespace m3::cmd::preview

/*
 * Runs the colour settings page: it copies the image settings between the job's devmode and the
 * dialog's controls, and renders the sample picture through the model's image library.
 * Initialisation loads the sample, reads each control's display state from the specification,
 * fills lists and ranges, then loads the values. User actions write straight into the devmode and
 * repaint the processed picture, which render computes from those same settings. A display state
 * of 0 makes the load and store code skip that setting, so the states have to be read before
 * anything else touches the controls.
 */
#include "color_page.h"

#include <cstdio>
#include <cstring>

#include "common/image_proc_param.h"
#include "common/module_names.h"
#include "common/resize_records.h"
#include "resources.h"
#include "sheet_assembly.h"
#include "window/window_controls.h"

namespace ui2k {
namespace {

// Each pair joins a control number to a help number, and the {0, 0} pair ends the table because
// help_map returns only a pointer. The palette, 3022, takes 3005, so from there on the help
// numbers run one ahead of the controls.
constexpr HelpPair kColorHelp[] = {{3000, 3000}, {3001, 3001}, {3002, 3002}, {3003, 3003}, {3004, 3004}, {3022, 3005},
                                   {3005, 3006}, {3006, 3007}, {3007, 3008}, {3008, 3009}, {3009, 3010}, {0, 0}};

// Assembles the value byte by byte, lowest first, so neither alignment nor the host's byte order
// matters. The caller has to ensure that at + 4 bytes exist.
std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

using ImageBlockFn = std::uint32_t (*)(m3::ImageProcParam*);
using ImageFrameFn = std::uint32_t (*)(m3::ResizeSource*, m3::ResizeTarget*);


}  // namespace

std::optional<Sample> read_sample(std::span<const std::uint8_t> dib) {
    if (dib.size() < 40 || read_u32(dib, 0) != 40) return std::nullopt;
    const auto width = static_cast<std::int32_t>(read_u32(dib, 4));
    const auto height = static_cast<std::int32_t>(read_u32(dib, 8));
    const unsigned bits = dib[14] | dib[15] << 8;
    // A negative height would mean a top-down picture, which is refused, so the rows are known to
    // run bottom-up. The 4096 limit also bounds the size arithmetic below: at most 12288 bytes a
    // row and about 50 million in total.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || bits != 24 || read_u32(dib, 16) != 0) {
        return std::nullopt;
    }
    // Rows are padded to whole 4-byte words.
    const std::size_t packed = static_cast<std::size_t>(width) * 3;
    // A width of 5 gives 15 packed bytes and a stride of 16; a width of 4 gives 12 for both.
    const std::size_t stride = (packed + 3) / 4 * 4;
    if (dib.size() < 40 + stride * static_cast<std::size_t>(height)) return std::nullopt;
    Sample s{width, height, {}};
    s.bgr.resize(packed * static_cast<std::size_t>(height));
    // Only the padding is dropped; the bottom-up row order is kept.
    for (int row = 0; row < height; ++row) {
        std::memcpy(s.bgr.data() + packed * static_cast<std::size_t>(row), dib.data() + 40 + stride * static_cast<std::size_t>(row), packed);
    }
    return s;
}

const HelpPair* ColorPage::help_map() const { return kColorHelp; }

std::intptr_t ColorPage::DialogProc(void* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
    if (message == WM_HSCROLL) {
        // This branch returns without reaching the base procedure, so the window is recorded here
        // before on_scroll looks up controls. The low 16 bits of wparam carry the scroll request.
        remember_window(window);
        on_scroll(scroll_source(window, lparam), static_cast<int>(wparam & 0xFFFF));
        return 0;
    }
    return SettingsPage::DialogProc(window, message, wparam, lparam);
}

void ColorPage::ApplyVisibility() {
    auto gui = spec().gui_setting();
    // When the specification cannot be read the states keep their earlier values, which are 0 on a
    // new page, so its settings are neither loaded nor stored.
    if (!gui) return;
    vivid_state_ = gui->ShowColorVividTone;
    brightness_state_ = gui->ShowColorBrightness;
    saturation_state_ = gui->ShowColorSaturation;
    contrast_state_ = gui->ShowColorContrast;
    edge_state_ = gui->ShowColorEdge;
    rgb_state_ = gui->ShowColorRGB;
    effect_state_ = gui->ShowColorEffect;
    white_state_ = gui->ShowColorWhite;
    noise_state_ = gui->ShowColorNoise;
    preview_state_ = gui->ShowColorPreview;
    // Each list names everything that must change together: the caption, the control and, for
    // sliders, the value text.
    apply_state(vivid_state_, {3010, kVividList});
    apply_state(brightness_state_, {3011, kBrightnessSlider, kBrightnessText});
    apply_state(saturation_state_, {3013, kSaturationSlider, kSaturationText});
    apply_state(contrast_state_, {3015, kContrastSlider, kContrastText});
    apply_state(edge_state_, {3017, kEdgeSlider, kEdgeText});
    apply_state(rgb_state_, {3021, kPalette});
    apply_state(effect_state_, {3019, kEffectList});
    apply_state(white_state_, {kWhiteCheck});
    apply_state(noise_state_, {kNoiseCheck});
    apply_state(preview_state_, {3020, kPreviewList});
}

void ColorPage::CreateTooltips() {
    make_tooltips({3000, 3001, 3002, 3003, 3004, 3022, 3005, 3006, 3007, 3008, 3009},
                  {21030, 21031, 21032, 21033, 21034, 21035, 21036, 21037, 21038, 21039, 21040});
}

std::intptr_t ColorPage::OnInitDialog() {
    if (auto dib = resource_bitmap(resources(), kSampleBitmap)) sample_ = read_sample(*dib);
    // The states have to be set before the fills and LoadControls below, which test them.
    ApplyVisibility();
    CreateTooltips();
    subclass_palette(window(), kPalette, reinterpret_cast<host::win::WNDPROC>(palette_procedure));
    auto fill = [&](int id, int first, int count) {
        // Clearing first keeps a repeated initialisation from doubling the entries. The strings
        // have consecutive numbers, so the vivid tone list takes 20020 to 20024.
        if (ControlRef list = control(id)) {
            list.clear_items();
            for (int i = 0; i < count; ++i) list.add_item(resource_string(resources(), first + i));
        }
    };
    if (vivid_state_ != 0) fill(kVividList, 20020, 5);
    // Ranges are set before LoadControls sets positions, because a trackbar limits a position to
    // its current range. The 256 steps cover a signed byte shifted by 128.
    for (int id : {kBrightnessSlider, kSaturationSlider, kContrastSlider}) {
        if (ControlRef s = control(id)) s.set_range(0, 255);
    }
    if (ControlRef s = control(kEdgeSlider)) s.set_range(0, 4);
    if (rgb_state_ != 0) {
        // Without this table balance_ stays empty, and click_cell then refuses every cell.
        if (auto table = spec().color_params()) balance_ = *table;
    }
    if (effect_state_ != 0) fill(kEffectList, 20030, 12);
    if (preview_state_ != 0) fill(kPreviewList, 20050, 3);
    LoadControls();
    return 1;
}

void ColorPage::show_value(int text_id, int value) {
    if (ControlRef text = control(text_id)) {
        // Sixteen bytes hold any 32-bit value with its sign and terminator; shorter numbers are
        // padded to three columns.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%3d", value);
        text.set_text(widen(buffer));
    }
}

void ColorPage::LoadControls() {
    auto& dm = devmode();
    const auto& ip = dm.Private.Image;
    if (vivid_state_ != 0) {
        // A stored value outside the list selects -1, which leaves the list with no selection
        // instead of showing a wrong entry.
        if (ControlRef l = control(kVividList)) l.select(ip.IP_VividTone >= 0 && ip.IP_VividTone <= 4 ? ip.IP_VividTone : -1);
    }
    const struct { int state, slider, text; std::int8_t value; } sliders[] = {
        {brightness_state_, kBrightnessSlider, kBrightnessText, ip.IP_Brightness},
        {saturation_state_, kSaturationSlider, kSaturationText, ip.IP_Saturation},
        {contrast_state_, kContrastSlider, kContrastText, ip.IP_Contrast},
    };
    for (const auto& s : sliders) {
        if (s.state == 0) continue;
        // The signed setting is shifted into the slider's range: -28 becomes position 100, and 0
        // sits at 128. StoreControls and on_scroll subtract the same 128.
        if (ControlRef c = control(s.slider)) c.set_position(s.value + 128);
        show_value(s.text, s.value);
    }
    if (edge_state_ != 0) {
        if (ControlRef c = control(kEdgeSlider)) c.set_position(ip.IP_Edge);
        show_value(kEdgeText, static_cast<std::uint8_t>(ip.IP_Edge));
    }
    if (rgb_state_ != 0) {
        // The cell is found by its three values, since the devmode keeps no cell number. Table
        // entries are narrowed to signed bytes to match the stored form, and of duplicate entries
        // the lowest index wins.
        for (std::size_t i = 0; i < balance_.size() && i < 81; ++i) {
            const auto& e = balance_[i];
            if (static_cast<std::int8_t>(e.Red) == ip.IP_Red && static_cast<std::int8_t>(e.Green) == ip.IP_Green &&
                static_cast<std::int8_t>(e.Blue) == ip.IP_Blue) {
                selected_cell_ = static_cast<int>(i);
                break;
            }
        }
        repaint(kPalette);
    }
    if (effect_state_ != 0) {
        if (ControlRef l = control(kEffectList)) l.select(ip.IP_EffectType >= 0 && ip.IP_EffectType <= 11 ? ip.IP_EffectType : -1);
        apply_effect_rule();
    }
    auto check = [&](int state, int id, int value) {
        if (state == 0) return;
        // Values other than 0 and 1 leave the box as it was.
        if (ControlRef c = control(id); c && (value == 0 || value == 1)) c.set_check(value);
    };
    check(white_state_, kWhiteCheck, ip.IP_White);
    check(noise_state_, kNoiseCheck, ip.IP_Noise);
    if (preview_state_ != 0) {
        if (ControlRef l = control(kPreviewList)) {
            const auto& p = dm.Private;
            // Two fields share one list: Preview 0 gives entry 0 whatever the page is; otherwise
            // PreviewPage 0 gives entry 1 and PreviewPage 1 gives entry 2.
            l.select(p.Preview == 0 ? 0 : p.PreviewPage == 0 ? 1 : p.PreviewPage == 1 ? 2 : -1);
        }
    }
}

// Reads the shown controls back into the devmode. The results are gathered with |=, which does not
// short-circuit, so every store runs even after an earlier one reported a change; the picture is
// then repainted at most once.
bool ColorPage::StoreControls() {
    auto& dm = devmode();
    auto& ip = dm.Private.Image;
    bool changed = false;
    auto list_store = [&](int state, int id, std::int8_t& field) {
        if (state == 0) return;
        // No selection is -1 and leaves the field alone, so an out-of-range value that
        // LoadControls could not show survives.
        if (const int sel = selection_of(id); sel >= 0) changed |= store(field, sel);
    };
    list_store(vivid_state_, kVividList, ip.IP_VividTone);
    auto slider_store = [&](int state, int id, std::int8_t& field, int offset) {
        if (state == 0) return;
        if (ControlRef s = control(id)) changed |= store(field, s.position() - offset);
    };
    slider_store(brightness_state_, kBrightnessSlider, ip.IP_Brightness, 128);
    slider_store(saturation_state_, kSaturationSlider, ip.IP_Saturation, 128);
    slider_store(contrast_state_, kContrastSlider, ip.IP_Contrast, 128);
    slider_store(edge_state_, kEdgeSlider, ip.IP_Edge, 0);
    if (rgb_state_ != 0 && selected_cell_ >= 0 && static_cast<std::size_t>(selected_cell_) < balance_.size()) {
        const auto& e = balance_[static_cast<std::size_t>(selected_cell_)];
        changed |= store(ip.IP_Red, static_cast<std::int8_t>(e.Red));
        changed |= store(ip.IP_Green, static_cast<std::int8_t>(e.Green));
        changed |= store(ip.IP_Blue, static_cast<std::int8_t>(e.Blue));
    }
    if (effect_state_ != 0) {
        list_store(effect_state_, kEffectList, ip.IP_EffectType);
        apply_effect_rule();
    }
    auto box_store = [&](int state, int id, std::int8_t& field) {
        if (state == 0) return;
        if (const int c = check_of(id); c == kChecked || c == kUnchecked) changed |= store(field, c == kChecked ? 1 : 0);
    };
    box_store(white_state_, kWhiteCheck, ip.IP_White);
    box_store(noise_state_, kNoiseCheck, ip.IP_Noise);
    if (preview_state_ != 0) {
        if (const int sel = selection_of(kPreviewList); sel >= 0) {
            // Entry 2 stores Preview 1 and PreviewPage 1. Entry 0 stores only Preview 0, so the
            // last chosen page is remembered.
            changed |= store(dm.Private.Preview, sel == 0 ? 0 : 1);
            if (sel != 0) changed |= store(dm.Private.PreviewPage, sel - 1);
        }
    }
    if (changed) repaint(kAfterPicture);
    return true;
}

// Effect entry 0 gives the controls back the states from the specification; any other selection,
// or none, disables saturation, contrast, colour balance and white. Only the controls are
// disabled: the state members keep their values, so those settings are still loaded and stored. A
// state of 0 is skipped so that a hidden control is not brought into view.
void ColorPage::apply_effect_rule() {
    if (control(kEffectList) && selection_of(kEffectList) == 0) {
        ApplyVisibility();
        return;
    }
    if (saturation_state_ != 0) apply_state(m3::kGuiShownDisabled, {3013, kSaturationSlider, kSaturationText});
    if (contrast_state_ != 0) apply_state(m3::kGuiShownDisabled, {3015, kContrastSlider, kContrastText});
    if (rgb_state_ != 0) apply_state(m3::kGuiShownDisabled, {3021, kPalette});
    if (white_state_ != 0) apply_state(m3::kGuiShownDisabled, {kWhiteCheck});
}

void ColorPage::on_scroll(int slider, int request) {
    auto& ip = devmode().Private.Image;
    ControlRef s = control(slider);
    if (!s) return;
    bool changed = false;
    switch (slider) {
        // The comma binds more loosely than the assignment, so show_value runs even when the state
        // is 0 or nothing changed. It shows the stored field, not the raw slider position.
        case kBrightnessSlider: changed = brightness_state_ && store(ip.IP_Brightness, s.position() - 128), show_value(kBrightnessText, ip.IP_Brightness); break;
        case kSaturationSlider: changed = saturation_state_ && store(ip.IP_Saturation, s.position() - 128), show_value(kSaturationText, ip.IP_Saturation); break;
        case kContrastSlider: changed = contrast_state_ && store(ip.IP_Contrast, s.position() - 128), show_value(kContrastText, ip.IP_Contrast); break;
        case kEdgeSlider: changed = edge_state_ && store(ip.IP_Edge, s.position()), show_value(kEdgeText, static_cast<std::uint8_t>(ip.IP_Edge)); break;
        default: return;
    }
    (void)changed;
    // The processed picture is redrawn once the drag ends, not at every position.
    if (request == TB_ENDTRACK) repaint(kAfterPicture);
}

void ColorPage::click_cell(int cell) {
    // The palette takes the focus even when the click falls on no valid cell.
    if (ControlRef palette = control(kPalette)) palette.focus();
    // The table may hold fewer than 81 entries, so the cell is checked against both limits before
    // it becomes the selection.
    if (cell < 0 || cell > 80 || static_cast<std::size_t>(cell) >= balance_.size()) return;
    selected_cell_ = cell;
    repaint(kPalette);
    auto& ip = devmode().Private.Image;
    const auto& e = balance_[static_cast<std::size_t>(cell)];
    bool changed = store(ip.IP_Red, static_cast<std::int8_t>(e.Red));
    changed |= store(ip.IP_Green, static_cast<std::int8_t>(e.Green));
    changed |= store(ip.IP_Blue, static_cast<std::int8_t>(e.Blue));
    if (changed) repaint(kAfterPicture);
}

void ColorPage::restore_defaults() {
    auto defaults = spec().devmode_setting();
    if (!defaults) return;
    auto& dm = devmode();
    const auto& p = defaults->Private;
    dm.Private.Preview = p.Preview;
    dm.Private.PreviewPage = p.PreviewPage;
    // The order has to follow the byte layout of the image settings, because the loop below writes
    // them by position, not by name.
    const std::int16_t values[12] = {p.IP_VividTone, p.IP_EffectType, p.IP_Brightness, p.IP_Saturation,
                                     p.IP_Contrast,  p.IP_Red,        p.IP_Green,      p.IP_Blue,
                                     p.IP_White,     p.IP_Edge,       p.IP_Noise,      p.IP_RedEye};
    auto* bytes = reinterpret_cast<std::uint8_t*>(&dm.Private.Image);
    // Keeping the low byte preserves negative settings: -28 becomes 0xE4, which reads back as -28
    // from a signed byte.
    for (int i = 0; i < 12; ++i) bytes[i] = static_cast<std::uint8_t>(values[i] & 0xFF);
    // The devmode was written directly, including settings whose controls are hidden, so the
    // controls are reloaded and the change is reported explicitly.
    LoadControls();
    report_change();
    repaint(kAfterPicture);
}

void ColorPage::OnCommand(int id, int code) {
    auto& ip = devmode().Private.Image;
    if (code == CBN_SELCHANGE && id == kVividList && vivid_state_ != 0) {
        // The selection is tested before store, so a list without a selection writes nothing, and
        // choosing the current entry again causes no repaint.
        if (const int sel = selection_of(id); sel >= 0 && store(ip.IP_VividTone, sel)) repaint(kAfterPicture);
    } else if (code == CBN_SELCHANGE && id == kEffectList && effect_state_ != 0) {
        if (const int sel = selection_of(id); sel >= 0 && store(ip.IP_EffectType, sel)) repaint(kAfterPicture);
        // Runs even when the value did not change, to keep the dependent controls in step with the
        // list.
        apply_effect_rule();
    } else if (code == BN_CLICKED && (id == kWhiteCheck || id == kNoiseCheck)) {
        const int state = id == kWhiteCheck ? white_state_ : noise_state_;
        auto& field = id == kWhiteCheck ? ip.IP_White : ip.IP_Noise;
        if (const int c = check_of(id); state != 0 && (c == kChecked || c == kUnchecked) &&
                                        store(field, c == kChecked ? 1 : 0)) {
            repaint(kAfterPicture);
        }
    } else if (code == CBN_SELCHANGE && id == kPreviewList && preview_state_ != 0) {
        if (const int sel = selection_of(id); sel >= 0) {
            // There is no repaint here: the preview choice lies outside the image settings that
            // render hands to the library.
            store(devmode().Private.Preview, sel == 0 ? 0 : 1);
            if (sel != 0) store(devmode().Private.PreviewPage, sel - 1);
        }
    } else if (code == BN_CLICKED && id == kDefaultsButton) {
        restore_defaults();
    }
}

// Converts the sample to 4:2:2, applies colour and edge processing when after is true, and
// converts it back. The before picture makes the same round trip, so the two differ only by the
// processing. If the library or a step fails, the unprocessed sample is returned.
std::vector<std::uint8_t> ColorPage::render(bool after) const {
    if (!sample_) return {};
    std::vector<std::uint8_t> working = sample_->bgr;
    if (context_ == nullptr || context_->SpecLibrary == nullptr) return working;
    auto name = m3::lookup_module_name(static_cast<int>(m3::ModuleRole::ImageLibrary),
                                       static_cast<host::ModuleHandle>(context_->SpecLibrary));
    if (!name || name->empty()) return working;
    host::ModuleHandle library = host::load_module(own_directory() + *name);
    if (library == nullptr) return working;
    auto init = host::find_export_as<ImageFrameFn>(library, "ImageProc_Init");
    auto end = host::find_export_as<ImageFrameFn>(library, "ImageProc_End");
    auto trans = host::find_export_as<ImageBlockFn>(library, "ImageProc_FormatTrans");
    auto color = host::find_export_as<ImageBlockFn>(library, "ImageProc_ColorProcessing");
    auto edge = host::find_export_as<ImageBlockFn>(library, "ImageProc_Edge");
    m3::ResizeSource source{};
    m3::ResizeTarget target{};
    const auto w = static_cast<std::uint32_t>(sample_->width), h = static_cast<std::uint32_t>(sample_->height);
    // A 4:2:2 row holds the width rounded up to even: room for both forms.
    const std::size_t row = std::max<std::size_t>(w * 3u, (w + 1u) / 2u * 4u);
    std::vector<std::uint8_t> line(row), output(row * h), staging(row * h);
    std::copy(working.begin(), working.end(), staging.begin());
    std::uint8_t shot[32] = {};
    m3::ImageProcParam p{};
    p.LineBufferA = line.data();
    p.RowLength = static_cast<std::int32_t>(w);
    p.Width = w;
    p.RegionWidth = static_cast<std::int32_t>(w);
    p.Rows = h;
    p.TotalRows = h;
    p.RegionHeight = static_cast<std::int32_t>(h);
    p.OrientationAngle = 180;
    p.ReferenceWidth = 1540;
    // The whole picture goes through as a single block, so it is both the first and the last.
    p.Flags = m3::kFirstBlock | m3::kLastBlock;
    p.ColorMode = 1;
    p.ShotInfo = shot;
    p.ImageSettings = &context_->Devmode->Private.Image;
    p.Capacity = static_cast<std::uint32_t>(output.size());
    p.Reserved[1] = p.Capacity;
    // The steps share one parameter record, and only the buffers and formats change between calls.
    // A missing export counts as a failed step.
    auto step = [&](ImageBlockFn fn, std::uint8_t* from, std::uint8_t* to, std::uint8_t in, std::uint8_t out) {
        if (fn == nullptr) return false;
        p.Source = from, p.Destination = to, p.SourceFormat = in, p.DestinationFormat = out;
        return fn(&p) == m3::IMGPROC_OK;
    };
    // The && chain stops at the first failure, so no conversion runs unless initialisation
    // succeeded.
    bool ok = init != nullptr && init(&source, &target) == m3::IMGPROC_OK &&
              step(trans, staging.data(), output.data(), m3::kFormatBgr, m3::kFormatYcc422);
    if (ok && after) {
        // Colour writes into staging and edge writes back into output, so the final conversion
        // finds its input in output whether or not these two ran.
        ok = step(color, output.data(), staging.data(), m3::kFormatYcc422, m3::kFormatYcc422) &&
             step(edge, staging.data(), output.data(), m3::kFormatYcc422, m3::kFormatYcc422);
    }
    if (ok && step(trans, output.data(), staging.data(), m3::kFormatYcc422, m3::kFormatBgr)) {
        // Staging can be larger than the packed sample, so only the sample's own size is copied.
        // Until this point working still holds the original pixels, which is what a failed step
        // leaves to return.
        std::copy(staging.begin(), staging.begin() + static_cast<std::ptrdiff_t>(working.size()), working.begin());
    }
    // This has to come before the library is freed, because the function pointers lead into it.
    if (end != nullptr) end(&source, &target);
    host::free_module(library);
    return working;
}

}  // namespace ui2k

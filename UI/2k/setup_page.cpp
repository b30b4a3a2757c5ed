/*
 * Runs the Setup page: it decides which control groups the model offers, fills the lists, and
 * keeps the controls and the working record in step. ApplyVisibility must run first, because a
 * group whose state is zero is skipped by the later filling, loading and storing. Each list has a
 * parallel vector of codes that translates between a row and the value in the record. User input
 * arrives through OnCommand and is stored at once; StoreControls gathers everything again when the
 * page is left or applied. The preview and summary are computed from the record on request.
 */
#include "setup_page.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "host/message_box.h"
#include "resources.h"

namespace ui2k {

// A code that is not listed leaves the present selection alone, so the caller must handle false.
// With duplicate codes the first row is selected.
bool select_code(ControlRef list, const std::vector<std::int16_t>& codes, std::int32_t code) {
    if (!list) return false;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code) {
            list.select(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

std::optional<std::int16_t> selected_code(ControlRef list, const std::vector<std::int16_t>& codes) {
    if (!list) return std::nullopt;
    const int selection = list.selection();
    // Covers both no selection, -1, and a row beyond the codes. Callers take nullopt as "leave the
    // record as it is".
    if (selection < 0 || static_cast<std::size_t>(selection) >= codes.size()) return std::nullopt;
    return codes[static_cast<std::size_t>(selection)];
}

namespace {

// Help ids run one behind from control 1009 on, because the up-down 1008 has no entry. The closing
// {0, 0} stops the search in OnHelp.
constexpr HelpPair kSetupHelp[] = {{1000, 1000}, {1001, 1001}, {1002, 1002}, {1003, 1003}, {1004, 1004},
                                   {1005, 1005}, {1006, 1006}, {1007, 1007}, {1009, 1008}, {1010, 1009},
                                   {1011, 1010}, {1012, 1011}, {1013, 1012}, {1014, 1013}, {0, 0}};

// The check state of a box from a 0/1 field; other values leave it.
void load_check(ControlRef box, int value) {
    if (box && (value == 0 || value == 1)) box.set_check(value);
}

// A radio pair from a field: `first_value` checks the first, `second_value` the second.
void load_radio(ControlRef first, ControlRef second, int value, int first_value, int second_value) {
    if (!first || !second) return;
    // A value that is neither of the two leaves both buttons as they were.
    if (value == first_value) {
        first.set_check(kChecked), second.set_check(kUnchecked);
    } else if (value == second_value) {
        first.set_check(kUnchecked), second.set_check(kChecked);
    }
}

// When neither button is checked there is no value, and callers then keep the field. If both were
// checked, the first would win.
std::optional<int> radio_value(ControlRef first, ControlRef second, int first_value, int second_value) {
    if (first && first.check() == kChecked) return first_value;
    if (second && second.check() == kChecked) return second_value;
    return std::nullopt;
}

std::optional<int> box_value(ControlRef box) {
    if (!box) return std::nullopt;
    const int state = box.check();
    // An indeterminate box stands for no definite value, so nothing is stored for it.
    if (state == kIndeterminate) return std::nullopt;
    return state == kChecked ? 1 : 0;
}

}  // namespace

const HelpPair* SetupPage::help_map() const { return kSetupHelp; }

void SetupPage::ApplyVisibility() {
    auto gui = spec().gui_setting();
    // Without the model's display settings the states keep their values, zero on a new page, and
    // no control is shown or hidden here.
    if (!gui) return;
    paper_state_ = gui->ShowSetupSrcPaperSize;
    output_state_ = gui->ShowSetupOutputPaperSize;
    aspect_state_ = gui->ShowLayoutAspectRatio;
    media_state_ = gui->ShowSetupMediaKind;
    quality_state_ = gui->ShowSetupQuality;
    orientation_state_ = gui->ShowSetupOrientation;
    copies_state_ = gui->ShowSetupCopies;
    // Collate and page order depend on the copies group: when that is absent, both are forced to
    // zero and so hidden with it, whatever the model says of them.
    collate_state_ = copies_state_ == 0 ? 0 : gui->ShowSetupCollate;
    order_state_ = copies_state_ == 0 ? 0 : gui->ShowSetupDescending;
    color_state_ = gui->ShowSetupColor;
    frame_state_ = gui->ShowSetupFrame;
    apply_state(paper_state_, {1015, kPaperList});
    apply_state(output_state_, {10017, 1019, kOutputPaperList});
    apply_state(aspect_state_, {kAspectCheck});
    apply_state(media_state_, {1020, kMediaList});
    apply_state(quality_state_, {1021, kQualityList});
    apply_state(orientation_state_, {1022, 1023, 1024, 1025, kPortraitRadio, kLandscapeRadio});
    apply_state(copies_state_, {1026, 1027, kCopiesEdit, kCopiesUpDown});
    apply_state(collate_state_, {kCollateCheck});
    apply_state(order_state_, {kDescendingCheck});
    apply_state(color_state_, {1028, 1029, 1030, 1031, kColorRadio, kMonochromeRadio});
    apply_state(frame_state_, {1032, 1033, 1034, 1035, kBorderRadio, kBorderlessRadio});
    // Without a Layout page the summary states stay zero, which leaves the two N-up rows of the
    // summary empty.
    if (gui->ShowPropertyLayout != 0) {
        summary_nup_state_ = gui->ShowLayoutNup;
        summary_nup_order_state_ = gui->ShowLayoutNupOrder;
    }
}

void SetupPage::CreateTooltips() {
    // The lists pair up by position. The up-down 1008 is left out, so control 1009 gets string
    // 21008.
    make_tooltips({1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1009, 1010, 1011, 1012, 1013, 1014},
                  {21000, 21001, 21002, 21003, 21004, 21005, 21006, 21007, 21008, 21009, 21010, 21011, 21012, 21013});
}

// Row i of the list and codes[i] must describe the same entry, so both are emptied and filled
// together. The codes are cleared even when the control is missing, so no stale code can be picked
// up.
void SetupPage::fill_list(int id, const std::optional<std::vector<ListEntry>>& entries,
                          std::vector<std::int16_t>& codes) {
    codes.clear();
    ControlRef list = control(id);
    if (!list) return;
    list.clear_items();
    list.select(-1);
    if (!entries) return;  // a failed query leaves the list empty
    for (const ListEntry& e : *entries) {
        list.add_item(widen(e.name));
        codes.push_back(e.code);
    }
}

void SetupPage::fill_paper_lists() {
    if (paper_state_ != 0) fill_list(kPaperList, spec().source_papers(), paper_codes_);
    if (output_state_ != 0) fill_list(kOutputPaperList, spec().output_papers(), output_codes_);
}

// The order matters: visibility sets the states tested below, the lists must be filled before
// LoadControls can select in them, and the copies range must be set before a position is written.
std::intptr_t SetupPage::OnInitDialog() {
    ApplyVisibility();
    CreateTooltips();
    fill_paper_lists();
    if (media_state_ != 0) fill_list(kMediaList, spec().media_kinds(), media_codes_);
    if (quality_state_ != 0) fill_list(kQualityList, spec().qualities(), quality_codes_);
    if (copies_state_ != 0) {
        if (auto driver = spec().driver_setting()) {
            // A model whose limits make no sense gets the nearest sensible range, so that
            // the fallback value is itself accepted.
            min_copies_ = std::max<int>(1, driver->MinCopies);
            // Limits of 0 and 0 become 1 to 1, and limits of 5 and 3 become 5 to 5. If the query
            // fails, the members keep their initial 1 to 1.
            max_copies_ = std::max<int>(min_copies_, driver->MaxCopies);
        }
        if (ControlRef updown = control(kCopiesUpDown)) updown.set_range(min_copies_, max_copies_);
        // Allows as many digits as the upper limit has, up to three: 99 gives two, 100 gives
        // three.
        if (ControlRef edit = control(kCopiesEdit)) edit.limit_text(max_copies_ >= 100 ? 3 : max_copies_ >= 10 ? 2 : 1);
    }
    LoadControls();
    // Comes after LoadControls, which may replace the paper size that this compares.
    refresh_aspect_check();
    repaint(kPaperPreview);
    return 1;
}

// Caches the table entries for the two current paper codes. It must run again whenever either code
// changes, since preview() uses the cached entries. A code of zero marks an entry as not found
// yet, so the first match is kept.
void SetupPage::load_paper_entries() {
    paper_entry_ = {};
    output_entry_ = {};
    auto table = spec().paper_table();
    if (!table) return;
    for (const m3::PaperInfo& entry : *table) {
        if (entry.Code == devmode().Public.dmPaperSize && paper_entry_.Code == 0) paper_entry_ = entry;
        if (entry.Code == devmode().Private.OutputPaperSize && output_entry_.Code == 0) output_entry_ = entry;
    }
}

void SetupPage::load_paper_controls() {
    auto& dm = devmode();
    // A paper size that the list does not offer is replaced in the record by the model's default.
    // The write bypasses store(), so the sheet is not told of a change. If the default is not
    // listed either, nothing is selected. The output paper has no such fallback.
    if (paper_state_ != 0 && !select_code(control(kPaperList), paper_codes_, dm.Public.dmPaperSize)) {
        if (auto defaults = spec().devmode_setting()) {
            dm.Public.dmPaperSize = defaults->Public.PaperSize;
            select_code(control(kPaperList), paper_codes_, dm.Public.dmPaperSize);
        }
    }
    if (output_state_ != 0) select_code(control(kOutputPaperList), output_codes_, dm.Private.OutputPaperSize);
    // Follows the fallback above, so that the cached entry belongs to the corrected size.
    load_paper_entries();
    if (aspect_state_ != 0) load_check(control(kAspectCheck), dm.Private.AspectRatio);
}

void SetupPage::LoadControls() {
    auto& dm = devmode();
    load_paper_controls();
    if (media_state_ != 0) select_code(control(kMediaList), media_codes_, static_cast<std::int32_t>(dm.Public.dmMediaType));
    if (quality_state_ != 0) select_code(control(kQualityList), quality_codes_, dm.Public.dmPrintQuality);
    if (orientation_state_ != 0) {
        load_radio(control(kPortraitRadio), control(kLandscapeRadio), dm.Public.dmOrientation, m3::kPortrait, m3::kLandscape);
    }
    if (copies_state_ != 0) {
        // A real edit field reports the page's own writes as EN_CHANGE: not a person's entry.
        validating_ = true;
        if (ControlRef edit = control(kCopiesEdit)) edit.set_text(widen(std::to_string(static_cast<std::uint16_t>(dm.Public.dmCopies))));
        if (ControlRef updown = control(kCopiesUpDown)) updown.set_position(dm.Public.dmCopies);
        validating_ = false;
        accepted_copies_ = dm.Public.dmCopies;
        // Collating means nothing for a single copy, so the box is greyed at 1 even when the model
        // enables it. Its check state is not touched.
        set_enabled(kCollateCheck, collate_state_ == m3::kGuiShownEnabled && accepted_copies_ != 1);
    }
    if (collate_state_ != 0) load_check(control(kCollateCheck), dm.Public.dmCollate);
    if (order_state_ != 0) load_check(control(kDescendingCheck), dm.Private.PageOrder);
    if (color_state_ != 0) load_radio(control(kColorRadio), control(kMonochromeRadio), dm.Public.dmColor, m3::kColor, m3::kMonochrome);
    if (frame_state_ != 0) load_radio(control(kBorderRadio), control(kBorderlessRadio), dm.Private.Frame, 1, 0);
    // Comes last because it reads the two boxes and the copy count set above.
    update_order_pictures();
}

void SetupPage::store_paper_controls() {
    auto& dm = devmode();
    if (paper_state_ != 0) {
        if (auto code = selected_code(control(kPaperList), paper_codes_)) store(dm.Public.dmPaperSize, *code);
    }
    if (output_state_ != 0) {
        if (auto code = selected_code(control(kOutputPaperList), output_codes_)) store(dm.Private.OutputPaperSize, *code);
    }
    if (aspect_state_ != 0) {
        if (auto v = box_value(control(kAspectCheck))) store(dm.Private.AspectRatio, *v);
    }
}

// Goes through every group that is present, even those OnCommand has already stored; store()
// reports only real differences. The result is true even when the copy count had to be replaced.
bool SetupPage::StoreControls() {
    auto& dm = devmode();
    store_paper_controls();
    if (media_state_ != 0) {
        if (auto code = selected_code(control(kMediaList), media_codes_)) {
            // A negative code survives the round trip: -2 is stored as 0xFFFFFFFE, and the cast in
            // LoadControls turns it back into -2 for the comparison.
            store(dm.Public.dmMediaType, static_cast<std::uint32_t>(static_cast<std::int32_t>(*code)));
        }
    }
    if (quality_state_ != 0) {
        if (auto code = selected_code(control(kQualityList), quality_codes_)) store(dm.Public.dmPrintQuality, *code);
    }
    if (orientation_state_ != 0) {
        if (auto v = radio_value(control(kPortraitRadio), control(kLandscapeRadio), m3::kPortrait, m3::kLandscape)) {
            store(dm.Public.dmOrientation, *v);
        }
    }
    // This step can show a message box and rewrite the edit field before the remaining groups are
    // stored.
    if (copies_state_ != 0) validate_copies();
    if (collate_state_ != 0) {
        if (auto v = box_value(control(kCollateCheck))) store(dm.Public.dmCollate, *v);
    }
    if (order_state_ != 0) {
        if (auto v = box_value(control(kDescendingCheck))) store(dm.Private.PageOrder, *v);
    }
    if (color_state_ != 0) {
        if (auto v = radio_value(control(kColorRadio), control(kMonochromeRadio), m3::kColor, m3::kMonochrome)) {
            store(dm.Public.dmColor, *v);
        }
    }
    if (frame_state_ != 0) {
        if (auto v = radio_value(control(kBorderRadio), control(kBorderlessRadio), 1, 0)) store(dm.Private.Frame, *v);
    }
    return true;
}

void SetupPage::validate_copies() {
    ControlRef edit = control(kCopiesEdit);
    // The flag is set while the page itself writes the field, so the EN_CHANGE from such a write
    // does not start a second check inside the first.
    if (!edit || validating_) return;
    const std::string text = narrow(edit.text());
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number: "12a" parses as 12 but stops early, an empty field has no
    // digits, and a value too large for int gives an error.
    const bool is_number = !text.empty() && error == std::errc{} && end == text.data() + text.size();
    if (!is_number || number == 0 || number < min_copies_ || number > max_copies_) {
        std::u16string format = resource_string(resources(), kCopiesMessageString);
        char message[512] = {};
        const std::string f = format.empty() ? std::string("Enter a number of copies from %d to %d.") : narrow(format);
        // The format receives the lower limit and then the upper one, both as int, so a resource
        // string must use them in that order and ask for nothing more. Longer text is cut to the
        // buffer.
        std::snprintf(message, sizeof message, f.c_str(), min_copies_, max_copies_);
        std::string caption;
        if (auto driver = spec().driver_setting()) caption.assign(driver->DeviceName, strnlen(driver->DeviceName, sizeof driver->DeviceName));
        host::message_box_ansi(window(), message, caption, host::kMbOk);
        // Writing the fallback changes the text, which validates once more; the range
        // is sane (see OnInitDialog), so that second round accepts it.
        validating_ = true;
        edit.set_text(widen(std::to_string(min_copies_)));
        edit.focus();
        // The flag must be cleared before the call below; otherwise the guard at the top would
        // return and the fallback would never reach the record.
        validating_ = false;
        validate_copies();
        return;
    }
    // The record is updated only with a number inside the limits, and the sheet hears of it only
    // when it differs.
    if (number != devmode().Public.dmCopies) store(devmode().Public.dmCopies, number);
    accepted_copies_ = number;
    // The up-down writes the number back into its buddy, the edit field.
    validating_ = true;
    if (ControlRef updown = control(kCopiesUpDown)) updown.set_position(number);
    validating_ = false;
    set_enabled(kCollateCheck, collate_state_ == m3::kGuiShownEnabled && accepted_copies_ != 1);
    // Needs the new accepted count, since one copy and several copies use different pictures.
    update_order_pictures();
}

// Shows at most one of six pictures, by hiding all of them first. One copy uses 1036, or 1037 when
// descending. Several copies start at 1038 and add 2 for collate and 1 for descending, so both
// together give 1041.
void SetupPage::update_order_pictures() {
    for (int id = kOrderPictureFirst; id <= kOrderPictureLast; ++id) {
        if (ControlRef c = control(id)) c.show(false);
    }
    const ControlRef collate = control(kCollateCheck);
    const ControlRef descending = control(kDescendingCheck);
    // A missing box counts as unchecked, so a picture can still be chosen.
    const int d = descending ? descending.check() : kUnchecked;
    const int c = collate ? collate.check() : kUnchecked;
    // An indeterminate box leaves all pictures hidden. For a single copy the collate box plays no
    // part, so its state is ignored.
    if (d == kIndeterminate || (accepted_copies_ != 1 && c == kIndeterminate)) return;
    int shown = accepted_copies_ == 1 ? (d == kChecked ? 1037 : 1036)
                                      : 1038 + (c == kChecked ? 2 : 0) + (d == kChecked ? 1 : 0);
    if (ControlRef picture = control(shown)) picture.show(true);
}

void SetupPage::refresh_aspect_check() {
    if (aspect_state_ == 0) return;
    if (ControlRef box = control(kAspectCheck)) {
        box.show(true);
        // With the same code for both papers there is no change of size to fit, so the box is
        // greyed. The stored aspect setting is kept.
        box.enable(devmode().Public.dmPaperSize != devmode().Private.OutputPaperSize);
    }
}

void SetupPage::on_paper_command(int id) {
    auto& dm = devmode();
    if (id == kPaperList && paper_state_ != 0) {
        // store() is true only for a changed value, so choosing the same paper again does nothing.
        // After a change the cached entries are renewed before the repaint, because the preview is
        // drawn from them.
        if (auto code = selected_code(control(kPaperList), paper_codes_); code && store(dm.Public.dmPaperSize, *code)) {
            refresh_aspect_check();
            load_paper_entries();
            repaint(kPaperPreview);
        }
    } else if (id == kOutputPaperList && output_state_ != 0) {
        if (auto code = selected_code(control(kOutputPaperList), output_codes_);
            code && store(dm.Private.OutputPaperSize, *code)) {
            refresh_aspect_check();
            load_paper_entries();
            repaint(kPaperPreview);
        }
    } else if (id == kAspectCheck && aspect_state_ != 0) {
        if (auto v = box_value(control(kAspectCheck)); v && store(dm.Private.AspectRatio, *v)) repaint(kPaperPreview);
    }
}

void SetupPage::OnCommand(int id, int code) {
    auto& dm = devmode();
    // Paper controls are dealt with here and return whatever the code, so they never reach the
    // chain below.
    switch (id) {
        case kPaperList:
        case kOutputPaperList:
            if (code == CBN_SELCHANGE) on_paper_command(id);
            return;
        case kAspectCheck:
            if (code == BN_CLICKED) on_paper_command(id);
            return;
        default: break;
    }
    if (code == CBN_SELCHANGE && id == kMediaList && media_state_ != 0) {
        if (auto c = selected_code(control(kMediaList), media_codes_)) {
            store(dm.Public.dmMediaType, static_cast<std::uint32_t>(static_cast<std::int32_t>(*c)));
        }
    } else if (code == CBN_SELCHANGE && id == kQualityList && quality_state_ != 0) {
        if (auto c = selected_code(control(kQualityList), quality_codes_)) store(dm.Public.dmPrintQuality, *c);
    } else if (code == EN_CHANGE && id == kCopiesEdit && copies_state_ != 0) {
        validate_copies();
    } else if (code != BN_CLICKED) {
        return;
    } else if ((id == kPortraitRadio || id == kLandscapeRadio) && orientation_state_ != 0) {
        // The value is read from the pair of buttons, not from the id that was clicked. The
        // preview is repainted only when the orientation really changed.
        if (auto v = radio_value(control(kPortraitRadio), control(kLandscapeRadio), m3::kPortrait, m3::kLandscape);
            v && store(dm.Public.dmOrientation, *v)) {
            repaint(kPaperPreview);
        }
    } else if (id == kCollateCheck && collate_state_ != 0) {
        if (auto v = box_value(control(kCollateCheck))) store(dm.Public.dmCollate, *v);
        // Runs even when nothing was stored, because the picture follows the box and not the
        // record.
        update_order_pictures();
    } else if (id == kDescendingCheck && order_state_ != 0) {
        if (auto v = box_value(control(kDescendingCheck))) store(dm.Private.PageOrder, *v);
        update_order_pictures();
    } else if ((id == kColorRadio || id == kMonochromeRadio) && color_state_ != 0) {
        if (auto v = radio_value(control(kColorRadio), control(kMonochromeRadio), m3::kColor, m3::kMonochrome)) {
            store(dm.Public.dmColor, *v);
        }
    } else if ((id == kBorderRadio || id == kBorderlessRadio) && frame_state_ != 0) {
        if (auto v = radio_value(control(kBorderRadio), control(kBorderlessRadio), 1, 0); v && store(dm.Private.Frame, *v)) {
            repaint(kPaperPreview);
        }
    }
}

// Becoming active reloads the controls, since the working record belongs to the sheet context and
// may have changed while another page was in front. The aspect box is refreshed separately because
// LoadControls does not do it. Other notifications keep the base handling.
std::intptr_t SetupPage::OnNotify(const NotifyHeader& header) {
    if (header.code == PSN_SETACTIVE) {
        LoadControls();
        refresh_aspect_check();
        return 1;
    }
    return SettingsPage::OnNotify(header);
}

// Uses the entries cached by load_paper_entries together with the live record, so the cache must
// be current before this is called.
std::optional<PreviewGeometry> SetupPage::preview(int width, int height) const {
    return paper_preview(Rect{0, 0, width, height}, output_entry_, paper_entry_, *context_->Devmode);
}

// A failed palette query counts as an empty palette, which leaves only the colour row empty.
std::array<SummaryRow, 11> SetupPage::summary() const {
    // The palette is asked for when drawing; no summary row is cached.
    std::vector<m3::ColorParam> palette = spec().color_params().value_or(std::vector<m3::ColorParam>{});
    return summary_rows(*context_->Devmode, palette, {summary_nup_state_, summary_nup_order_state_}, resources());
}

}  // namespace ui2k

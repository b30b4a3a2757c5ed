/*
 * Handles the pages-per-sheet, order and border controls, and leaves paper and aspect ratio to the
 * inherited methods. OnInitDialog takes the visibility states first, since they decide which lists
 * are filled, and then loads the controls from the private part of the devmode. Later, OnCommand
 * sends a notification to the matching store method, and StoreControls runs them all. The order
 * list depends on the pages-per-sheet choice, so both loading and store_nup rebuild it before
 * selecting an entry.
 */
#include "layout_page.h"

#include "resources.h"

namespace ui2k {
namespace {

constexpr HelpPair kLayoutHelp[] = {{1000, 1000}, {1001, 1001}, {1002, 1002},
                                    {2000, 2000}, {2001, 2001}, {2002, 2002}, {0, 0}};

}  // namespace

const HelpPair* LayoutPage::help_map() const { return kLayoutHelp; }

void LayoutPage::ApplyVisibility() {
    auto gui = spec().gui_setting();
    if (!gui) return;
    paper_state_ = gui->ShowSetupSrcPaperSize;
    output_state_ = gui->ShowSetupOutputPaperSize;
    aspect_state_ = gui->ShowLayoutAspectRatio;
    nup_state_ = gui->ShowLayoutNup;
    nup_order_state_ = gui->ShowLayoutNupOrder;
    nup_border_state_ = gui->ShowLayoutNupBorder;
    summary_nup_state_ = nup_state_;
    summary_nup_order_state_ = nup_order_state_;
    apply_state(paper_state_, {1015, kPaperList});
    apply_state(output_state_, {10017, 1019, kOutputPaperList});
    apply_state(aspect_state_, {kAspectCheck});
    apply_state(nup_state_, {2003, kNupList});
    apply_state(nup_order_state_, {2004, kNupOrderList});
    apply_state(nup_border_state_, {kNupBorderCheck});
}

void LayoutPage::CreateTooltips() {
    make_tooltips({1000, 1001, 1002, 2000, 2001, 2002}, {21000, 21001, 21002, 21020, 21021, 21022});
}

std::intptr_t LayoutPage::OnInitDialog() {
    ApplyVisibility();
    CreateTooltips();
    fill_paper_lists();
    if (nup_state_ != 0) {
        if (ControlRef list = control(kNupList)) {
            list.clear_items();
            for (int i = 0; i < 5; ++i) list.add_item(resource_string(resources(), 20000 + i));
        }
    }
    // Starts the order list empty and disabled; LoadControls rebuilds it once it knows the stored
    // setting.
    if (nup_order_state_ != 0) rebuild_order_list(0);
    LoadControls();
    refresh_aspect_check();
    repaint(kPaperPreview);
    return 1;
}

// Index 0 offers no order, index 1 offers two and higher indexes offer four. The list is left
// without a selection, so the caller has to select the stored order afterwards.
void LayoutPage::rebuild_order_list(int nup_index) {
    ControlRef list = control(kNupOrderList);
    if (!list) return;
    list.clear_items();
    list.select(-1);
    if (nup_index <= 0) {
        list.enable(false);
        return;
    }
    // A list that the GUI setting shows but disables must stay disabled after a rebuild.
    list.enable(nup_order_state_ == m3::kGuiShownEnabled);
    const int first = nup_index == 1 ? 20010 : 20014;
    const int count = nup_index == 1 ? 2 : 4;
    for (int i = 0; i < count; ++i) list.add_item(resource_string(resources(), first + i));
}

void LayoutPage::LoadControls() {
    load_paper_controls();
    auto& priv = devmode().Private;
    if (nup_state_ != 0) {
        if (ControlRef list = control(kNupList)) {
            if (priv.NupSetting <= 4) {
                list.select(priv.NupSetting);
                if (nup_order_state_ != 0) rebuild_order_list(priv.NupSetting);
            } else {
                // With no selection, store_nup returns early, so a stored value above 4 is kept.
                list.select(-1);
            }
        }
    }
    if (nup_order_state_ != 0) {
        if (ControlRef list = control(kNupOrderList)) {
            // NupOrder counts from 1 and list entries from 0. The item count also rejects an order
            // that the current list lacks: order 3 selects nothing in a list of two.
            if (priv.NupOrder >= 1 && priv.NupOrder <= 4 && priv.NupOrder <= list.item_count()) {
                list.select(priv.NupOrder - 1);
            }
        }
    }
    if (nup_border_state_ != 0) {
        if (ControlRef box = control(kNupBorderCheck)) {
            // Values 1 to 5 all show as checked; any other nonzero value leaves the box as it was.
            if (priv.NupBorder == 0) box.set_check(kUnchecked);
            else if (priv.NupBorder >= 1 && priv.NupBorder <= 5) box.set_check(kChecked);
        }
    }
}

void LayoutPage::store_nup() {
    ControlRef list = control(kNupList);
    if (!list || list.selection() < 0) return;
    auto& priv = devmode().Private;
    const int next = list.selection();
    const int previous = priv.NupSetting;
    // StoreControls also calls this when nothing was changed, and without this return it would
    // report a change each time.
    if (next == previous) return;
    if (nup_order_state_ != 0) {
        rebuild_order_list(next);
        // Carries the order over to the new list. Going from index 3 with order 4 to index 1 turns
        // the order into 2 and selects entry 1. Index 0 clears the order, leaving index 0 with no
        // order picks the first one, and other changes keep the order as it is.
        if (previous >= 1 && previous <= 4) {
            if (next == 1) {
                if (priv.NupOrder == 3) priv.NupOrder = 1;
                else if (priv.NupOrder == 4) priv.NupOrder = 2;
            } else if (next == 0) {
                priv.NupOrder = 0;
            }
        } else if (previous == 0 && next != 0 && priv.NupOrder == 0) {
            priv.NupOrder = 1;
        }
        if (ControlRef order = control(kNupOrderList);
            order && priv.NupOrder >= 1 && priv.NupOrder <= order.item_count()) {
            order.select(priv.NupOrder - 1);
        }
    }
    // Both fields are written before the change is reported and the summary repainted, so neither
    // step runs with a new order beside an old setting.
    priv.NupSetting = static_cast<std::uint16_t>(next);
    report_change();
    repaint(kSettingsSummary);
}

void LayoutPage::store_order() {
    ControlRef list = control(kNupOrderList);
    const int selection = list ? list.selection() : -1;
    // An empty list or a missing control gives -1, which leaves the stored order alone.
    if (selection < 0 || selection > 3) return;
    if (store(devmode().Private.NupOrder, selection + 1)) repaint(kSettingsSummary);
}

void LayoutPage::store_border() {
    ControlRef box = control(kNupBorderCheck);
    if (!box) return;
    auto& border = devmode().Private.NupBorder;
    const int state = box.check();
    // Writes only when the checked state disagrees with the stored value, so a border value of 3
    // survives as long as the box stays checked instead of being reduced to 1.
    if (state == kChecked && border == 0) store(border, 1);
    else if (state == kUnchecked && border != 0) store(border, 0);
}

// store_nup goes before store_order because it may rebuild the order list and select another
// entry, and store_order reads whatever selection is there.
bool LayoutPage::StoreControls() {
    store_paper_controls();
    if (nup_state_ != 0) store_nup();
    if (nup_order_state_ != 0) store_order();
    if (nup_border_state_ != 0) store_border();
    return true;
}

void LayoutPage::OnCommand(int id, int code) {
    if ((id == kPaperList || id == kOutputPaperList) && code == CBN_SELCHANGE) on_paper_command(id);
    else if (id == kAspectCheck && code == BN_CLICKED) on_paper_command(id);
    else if (id == kNupList && code == CBN_SELCHANGE && nup_state_ != 0) store_nup();
    else if (id == kNupOrderList && code == CBN_SELCHANGE && nup_order_state_ != 0) store_order();
    else if (id == kNupBorderCheck && code == BN_CLICKED && nup_border_state_ != 0) store_border();
}

}  // namespace ui2k

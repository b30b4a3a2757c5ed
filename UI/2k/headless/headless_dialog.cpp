/*
 * Looks up a dialog's controls by identifier and keeps the focus as a flag in each control.
 */
#include "headless_dialog.h"

namespace ui2k {

Control* HeadlessDialog::control(int id) {
    auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : &found->second;
}

const Control* HeadlessDialog::control(int id) const {
    auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : &found->second;
}

// Clears every other flag in the same pass; an unknown id leaves nothing focused.
void HeadlessControls::focus(int id) {
    for (auto& [other, c] : dialog_.controls_mutable()) c.focused = other == id;
}

int HeadlessControls::focused() const {
    for (const auto& [id, c] : dialog_.controls()) {
        if (c.focused) return id;
    }
    return 0;
}

}  // namespace ui2k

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

}  // namespace ui2k

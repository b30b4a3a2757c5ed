#pragma once
// What the dialog code shares with the controls, property sheets and scripts.
#include <vector>

#include "host/window/types.h"

namespace host::win::detail {

void register_dialog_class();
// The dialog's controls in tab order, nested child dialogs' controls included.
std::vector<HWND> dialog_controls(HWND dialog);
// A control of the dialog by id, searched in nested child dialogs too.
HWND find_dialog_control(HWND dialog, int id);

}  // namespace host::win::detail

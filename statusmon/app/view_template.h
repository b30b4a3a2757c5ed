#pragma once
// The status window's view: dialog 200 of the program's own resources.
#include "host/win.h"

namespace statusmon {

const host::win::DialogTemplate& view_template();

}  // namespace statusmon

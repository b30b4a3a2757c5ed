#pragma once
// The settings pages' dialog templates (100 Setup, 200 Layout, 300 Color, 400 Utility,
// 500 About), as the resource module serves them.
#include "host/window/resources.h"

namespace rc32 {

inline constexpr int kPageWidth = 408;
inline constexpr int kPageHeight = 372;

// The template, or nullptr for another id.
const host::win::DialogTemplate* page_dialog_template(int template_id);

}  // namespace rc32

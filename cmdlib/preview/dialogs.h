#pragma once
// The preview dialog (600) and the adjustment dialog (700) of the resource module, on the
// host's window system.
#include <cstdint>

#include "cmdlib/command_library.h"
#include "common/paper_info.h"
#include "host/modules.h"

namespace m3::cmd::preview {

// Shows the preview of the library's page modally on the caller's thread. 1 when the
// user printed (the adjusted settings are the page's now), 2 when they cancelled the job,
// -1 when there is no page or paper to show or the dialog cannot be made.
std::int32_t show_preview_dialogs(CommandLibrary& library, const PaperInfo* paper, host::ModuleHandle own_module);

}  // namespace m3::cmd::preview

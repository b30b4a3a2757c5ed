#pragma once
// The preview dialog (600) and the adjustment dialog (700) of the resource module, on the
// host's window system.
#include <cstdint>
#include <filesystem>

#include "cmdlib/command_library.h"
#include "cmdlib/preview/adjustment.h"
#include "cmdlib/preview/session.h"
#include "common/paper_info.h"
#include "host/modules.h"
#include "host/result.h"

namespace m3::cmd::preview {

// Shows the preview of the library's page modally on the caller's thread. 1 when the
// user printed (the adjusted settings are the page's now), 2 when they cancelled the job,
// -1 when there is no page or paper to show or the dialog cannot be made.
std::int32_t show_preview_dialogs(CommandLibrary& library, const PaperInfo* paper, host::ModuleHandle own_module);

// A picture of the preview dialog (no adjustment) or of the adjustment dialog as it shows
// `adjustment`, made from the resource module's template by the dialog procedures
// themselves, never shown, written as PNG.
host::Status render_dialog_png(const PreviewSession& session, const Adjustment* adjustment,
                               host::ModuleHandle image_library, host::ModuleHandle own_module,
                               const std::filesystem::path& file);

}  // namespace m3::cmd::preview

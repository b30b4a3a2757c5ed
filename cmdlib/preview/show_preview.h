#pragma once
// ShowPreview: the page shown before it is converted, with the user's last word on it.
#include <cstdint>

#include "cmdlib/command_library.h"
#include "cmdlib/preview/session.h"
#include "common/paper_info.h"
#include "host/modules.h"

namespace m3::cmd::preview {

// The environment variable that names a preview script (see script.h): each preview is
// then played from it instead of being shown, for tests and for runs without a person.
inline constexpr const char* kPreviewScriptVariable = "M3_PREVIEW_SCRIPT";

// On the desktop back end of the window system the two dialogs are shown. 1 accepted (the
// page's settings are the adjusted ones), 2 the job was cancelled, -1 the preview could
// not be shown (no page or paper, no desktop, a script that cannot be read): the page
// then prints as it is.
std::int32_t show_preview(CommandLibrary& library, const PaperInfo* paper, host::ModuleHandle own_module);

}  // namespace m3::cmd::preview

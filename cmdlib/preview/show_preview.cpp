#include "cmdlib/preview/show_preview.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cmdlib/preview/dialogs.h"
#include "cmdlib/preview/picture.h"
#include "cmdlib/preview/script.h"
#include "host/window/backend.h"

namespace m3::cmd::preview {
namespace {

std::optional<std::string> read_script(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each dialog a scripted preview shows, as a picture: STEM-<n>-preview.png and
// STEM-<n>-adjustment.png, n counting the pictures of the process.
ShownObserver picture_writer(host::ModuleHandle image_library, host::ModuleHandle own_module) {
    const char* stem = std::getenv(kPreviewPicturesVariable);
    if (stem == nullptr || *stem == '\0') {
        return {};
    }
    return [stem = std::string(stem), image_library, own_module](Shown shown, const PreviewSession& session,
                                                                 const Adjustment* adjustment) {
        static int count = 0;
        const bool adjusting = shown == Shown::Adjustment && adjustment != nullptr;
        const std::string file =
            stem + "-" + std::to_string(++count) + (adjusting ? "-adjustment.png" : "-preview.png");
        // The dialogs themselves where the window system can make them, else their previews.
        if (render_dialog_png(session, adjusting ? adjustment : nullptr, image_library, own_module, file)) {
            return;
        }
        const Canvas picture = adjusting ? adjustment_dialog_picture(session, *adjustment, image_library)
                                         : preview_dialog_picture(session, image_library);
        (void)write_png(file, picture);  // a picture that cannot be written leaves the print alone
    };
}

}  // namespace

std::int32_t show_preview(CommandLibrary& library, const PaperInfo* paper, host::ModuleHandle own_module) {
    auto session = PreviewSession::open(library, paper);
    if (!session) {
        return kPreviewNotShown;
    }
    if (const char* path = std::getenv(kPreviewScriptVariable); path != nullptr && *path != '\0') {
        const auto text = read_script(path);
        const auto steps = text ? parse_script(*text) : host::Result<std::vector<ScriptStep>>(host::Error{});
        if (!steps) {
            return kPreviewNotShown;
        }
        return play_script(*steps, *session, load_model_choices(own_module), library,
                           picture_writer(library.image_library(), own_module));
    }
    // The dialogs are for a person: on the desktop. Headless, nobody could answer them.
    if (host::win::current_backend() == host::win::Backend::desktop) {
        return show_preview_dialogs(library, paper, own_module);
    }
    return kPreviewNotShown;
}

}  // namespace m3::cmd::preview

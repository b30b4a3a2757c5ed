#include "cmdlib/preview/show_preview.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cmdlib/preview/script.h"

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
        return play_script(*steps, *session, load_model_choices(own_module), library);
    }
    // The dialogs need the host's window system, which this build does not link.
    return kPreviewNotShown;
}

}  // namespace m3::cmd::preview

/*
 * Runs the preview and adjustment dialogs from templates in a resource module, which is found by
 * way of the specification library in own_module's folder. One entry point runs template 600
 * modally and turns its result into the session's finish. The other creates either dialog without
 * a modal loop, renders it to a file and destroys it. Both keep the context on their own stack and
 * pass its address to the dialog, so the dialog must not outlive the call, and the resource module
 * is freed only after the dialog is gone.
 */
#include "cmdlib/preview/dialogs.h"

#include <string>

#include "cmdlib/preview/dialog_context.h"
#include "common/module_names.h"
#include "host/paths.h"
#include "host/window/backend.h"
#include "host/window/dialog.h"

namespace m3::cmd::preview {

namespace {

// The resource module of the model, found through the specification library beside us.
host::ModuleHandle load_resources(host::ModuleHandle own_module) {
    const auto own_path = host::module_file_name(own_module);
    const auto spec_name = own_path ? spec_library_name(*own_path) : std::nullopt;
    if (!spec_name) {
        return nullptr;
    }
    const host::PathParts own = host::split_path(*own_path);
    const std::u16string folder = own.drive + own.directory;
    host::ModuleHandle spec = host::load_module(folder + *spec_name);
    if (spec == nullptr) {
        return nullptr;
    }
    host::ModuleHandle resources = nullptr;
    // The name is appended to the folder, so one with a separator or a drive colon is refused, as
    // it could lead elsewhere; an empty one would leave only the folder to load.
    if (const auto name = lookup_module_name(static_cast<int>(ModuleRole::Resources), spec); name && !name->empty() &&
                                                                                          name->find_first_of(u"\\/:") == std::u16string::npos) {
        resources = host::load_module(folder + *name);
    }
    // The specification library is needed only for the lookup. A refused name leaves resources
    // null and still comes through here, so the library is released either way.
    host::free_module(spec);
    return resources;
}

}  // namespace

std::int32_t show_preview_dialogs(CommandLibrary& library, const PaperInfo* paper, host::ModuleHandle own_module) {
    auto session = PreviewSession::open(library, paper);
    if (!session) {
        return kPreviewNotShown;
    }
    host::ModuleHandle resources = load_resources(own_module);
    if (resources == nullptr) {
        return kPreviewNotShown;
    }
    // The context holds its own copy of the session. The dialog's changes land in ctx.session, so
    // finish must be called on that one and not on the local session.
    PreviewContext ctx{*session, resources, own_module, library.image_library()};
    const host::win::INT_PTR result = host::win::dialog_box_param(
        resources, 600, nullptr, preview_dialog_proc, reinterpret_cast<host::win::LPARAM>(&ctx));
    host::free_module(resources);
    switch (result) {
        case kPreviewAccepted: return ctx.session.finish(true, library);
        case kPreviewCancelled: return ctx.session.finish(false, library);
        default: return kPreviewNotShown;
    }
}

host::Status render_dialog_png(const PreviewSession& session, const Adjustment* adjustment,
                               host::ModuleHandle image_library, host::ModuleHandle own_module,
                               const std::filesystem::path& file) {
    using namespace host::win;
    host::ModuleHandle resources = load_resources(own_module);
    if (resources == nullptr) {
        return host::Error{"no resource module for the preview's dialogs"};
    }
    PreviewContext ctx{session, resources, own_module, image_library};
    std::optional<AdjustmentContext> adjusting;
    HWND dialog = nullptr;
    if (adjustment != nullptr) {
        // The context refers to ctx and is held outside this branch, because the dialog keeps its
        // address until destroy_window.
        adjusting.emplace(AdjustmentContext{ctx, *adjustment, {}, {}, {}, {}, {}});
        dialog = create_dialog_param(resources, 700, nullptr, adjustment_dialog_proc,
                                     reinterpret_cast<LPARAM>(&*adjusting));
    } else {
        dialog = create_dialog_param(resources, 600, nullptr, preview_dialog_proc, reinterpret_cast<LPARAM>(&ctx));
    }
    if (dialog != nullptr) {
        show_window(dialog, SW_SHOWNA);  // its controls draw only when it is shown
    }
    host::Status status = dialog != nullptr ? render_window_png(dialog, file)
                                            : host::Status{host::Error{"the preview's dialog cannot be made"}};
    if (dialog != nullptr) {
        destroy_window(dialog);
    }
    host::free_module(resources);
    return status;
}

}  // namespace m3::cmd::preview

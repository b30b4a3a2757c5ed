/*
 * Opens a preview session on copies of the page's settings, hands them out for adjustment and
 * writes them back on acceptance.
 */
#include "cmdlib/preview/session.h"

namespace m3::cmd::preview {

std::optional<PreviewSession> PreviewSession::open(const CommandLibrary& library, const PaperInfo* paper) noexcept {
    if (paper == nullptr) {
        return std::nullopt;
    }
    const auto page = view_page(library);
    if (!page) {
        return std::nullopt;
    }
    return PreviewSession(*paper, *page, copy_page_settings(library));
}

Adjustment PreviewSession::adjust(const ModelChoices& model) const {
    // Restoring defaults uses the image settings from opening, not the last accepted ones.
    return Adjustment(settings_, opened_with_.image, model.gui ? &*model.gui : nullptr, model.palette);
}

std::int32_t PreviewSession::finish(bool accepted, CommandLibrary& library) const noexcept {
    if (!accepted) {
        return kPreviewCancelled;
    }
    // Accepting unchanged settings leaves the library untouched.
    if (!same_settings(settings_, opened_with_)) {
        write_back(settings_, library);
    }
    return kPreviewAccepted;
}

}  // namespace m3::cmd::preview

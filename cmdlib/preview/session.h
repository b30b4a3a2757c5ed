#pragma once
// One showing of the preview: the page, the paper and the settings copies the two
// dialogs edit. Nothing reaches the page until the preview is accepted.
#include <cstdint>
#include <optional>

#include "cmdlib/command_library.h"
#include "cmdlib/preview/adjustment.h"
#include "cmdlib/preview/model_choices.h"
#include "cmdlib/preview/page_view.h"
#include "common/paper_info.h"

namespace m3::cmd::preview {

// ShowPreview's answers.
inline constexpr std::int32_t kPreviewAccepted = 1;
inline constexpr std::int32_t kPreviewCancelled = 2;
inline constexpr std::int32_t kPreviewNotShown = -1;

class PreviewSession {
public:
    // Nullopt without a paper record or a page to show.
    static std::optional<PreviewSession> open(const CommandLibrary& library, const PaperInfo* paper) noexcept;

    const PreviewSettings& settings() const noexcept { return settings_; }
    const PageView& page() const noexcept { return page_; }
    const PaperInfo& paper() const noexcept { return paper_; }

    // The adjustment dialog opens on the preview's current copies; Default in it goes
    // back to the page as it was when the preview opened.
    Adjustment adjust(const ModelChoices& model) const;
    // OK in the adjustment dialog.
    void accept(const Adjustment& adjustment) noexcept { adjustment.accept_into(settings_); }

    // Closes the preview: OK writes the copies back into the page, Cancel discards them.
    std::int32_t finish(bool accepted, CommandLibrary& library) const noexcept;

private:
    PreviewSession(const PaperInfo& paper, const PageView& page, const PreviewSettings& settings) noexcept
        : paper_(paper), page_(page), opened_with_(settings), settings_(settings) {}

    PaperInfo paper_;
    PageView page_;
    PreviewSettings opened_with_;
    PreviewSettings settings_;
};

}  // namespace m3::cmd::preview

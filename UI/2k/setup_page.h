#pragma once
// The Setup page: paper, output paper, aspect ratio, media kind, quality, orientation,
// copies, collate, page order, colour and border, with the paper preview and summary.
#include <optional>
#include <vector>

#include "paper_preview.h"
#include "settings_page.h"
#include "settings_summary.h"

namespace ui2k {

// Control identifiers of the Setup and Layout pages.
enum : int {
    kPaperList = 1000, kOutputPaperList = 1001, kAspectCheck = 1002, kMediaList = 1003, kQualityList = 1004,
    kPortraitRadio = 1005, kLandscapeRadio = 1006, kCopiesEdit = 1007, kCopiesUpDown = 1008, kCollateCheck = 1009,
    kDescendingCheck = 1010, kColorRadio = 1011, kMonochromeRadio = 1012, kBorderRadio = 1013, kBorderlessRadio = 1014,
    kOrderPictureFirst = 1036, kOrderPictureLast = 1041, kPaperPreview = 3023, kSettingsSummary = 3024,
};

inline constexpr int kCopiesMessageString = 24000;

class SetupPage : public SettingsPage {
public:
    explicit SetupPage(m3::SheetContext* context, int slot = m3::kSetupSlot) : SettingsPage(slot, context) {}

    std::intptr_t OnInitDialog() override;
    void OnCommand(int id, int code) override;
    std::intptr_t OnNotify(const NotifyHeader& header) override;
    void ApplyVisibility() override;
    void CreateTooltips() override;
    void LoadControls() override;
    bool StoreControls() override;

    // The preview of the current papers in an item of the given size, or nullopt when
    // the output paper's entry is unknown or has no size.
    std::optional<PreviewGeometry> preview(int width, int height) const;
    // The settings summary's rows for the current record.
    std::array<SummaryRow, 11> summary() const;

protected:
    const HelpPair* help_map() const override;
    void fill_paper_lists();
    void load_paper_controls();
    void store_paper_controls();
    void refresh_aspect_check();
    void on_paper_command(int id);
    void load_paper_entries();

    int paper_state_ = 0, output_state_ = 0, aspect_state_ = 0;
    std::vector<std::int16_t> paper_codes_, output_codes_;
    m3::PaperInfo paper_entry_{}, output_entry_{};

private:
    void validate_copies();
    void update_order_pictures();
    void fill_list(int id, const std::optional<std::vector<ListEntry>>& entries, std::vector<std::int16_t>& codes);

    int media_state_ = 0, quality_state_ = 0, orientation_state_ = 0, copies_state_ = 0, collate_state_ = 0,
        order_state_ = 0, color_state_ = 0, frame_state_ = 0;
protected:
    int summary_nup_state_ = 0, summary_nup_order_state_ = 0;

private:
    std::vector<std::int16_t> media_codes_, quality_codes_;
    int min_copies_ = 1, max_copies_ = 1;
    int accepted_copies_ = 1;
    bool validating_ = false;
};

// Selects the list entry whose code equals `code`; false when none does.
bool select_code(ControlRef list, const std::vector<std::int16_t>& codes, std::int32_t code);
// The code of the list's selection, or nullopt.
std::optional<std::int16_t> selected_code(ControlRef list, const std::vector<std::int16_t>& codes);

}  // namespace ui2k

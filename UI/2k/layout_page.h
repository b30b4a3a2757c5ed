#pragma once
// The Layout page: pages per sheet, their order and a border around them, with the
// Setup page's paper, output-paper and aspect-ratio handling.
#include "setup_page.h"

namespace ui2k {

enum : int { kNupList = 2000, kNupOrderList = 2001, kNupBorderCheck = 2002 };

class LayoutPage : public SetupPage {
public:
    explicit LayoutPage(m3::SheetContext* context) : SetupPage(context, m3::kLayoutSlot) {}

    std::intptr_t OnInitDialog() override;
    void OnCommand(int id, int code) override;
    void ApplyVisibility() override;
    void CreateTooltips() override;
    void LoadControls() override;
    bool StoreControls() override;

protected:
    const HelpPair* help_map() const override;

private:
    void rebuild_order_list(int nup_index);
    void store_nup();
    void store_order();
    void store_border();

    int nup_state_ = 0, nup_order_state_ = 0, nup_border_state_ = 0;
};

}  // namespace ui2k

#pragma once
// The settings summary of the Setup and Layout pages: eleven rows, each a bitmap and a
// text for one setting, or empty when the setting's value has no row.
#include <array>
#include <span>
#include <string>

#include "common/color_param.h"
#include "common/driver_devmode.h"

namespace ui2k {

struct SummaryRow {
    int bitmap = 0;  // 0: the row is empty
    std::u16string text;
    bool grey = false;
};

// Which N-up rows are drawn: the N-up and N-up order group states (0: not drawn).
struct SummaryStates {
    int nup = 0;
    int nup_order = 0;
};

std::array<SummaryRow, 11> summary_rows(const m3::DriverDevmode& devmode, std::span<const m3::ColorParam> palette,
                                        SummaryStates states, void* resources);

}  // namespace ui2k

/*
 * Turns a settings record into eleven summary rows, each at a fixed index whatever the other rows
 * hold. Bitmap and string ids are computed as a base plus the setting's value, so a range test
 * guards each such sum and a value outside it leaves the row empty. The caller supplies the
 * palette, the N-up states and the resource module.
 */
#include "settings_summary.h"

#include <cstdio>

#include "resources.h"

namespace ui2k {
namespace {

std::u16string joined(void* resources, int label, int value_string) {
    return resource_string(resources, label) + u" " + resource_string(resources, value_string);
}

std::u16string with_number(void* resources, int label, int value) {
    // Sixteen characters hold the longest 32-bit value, -2147483648, with its terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%d", value);
    return resource_string(resources, label) + u" " + widen(number);
}

}  // namespace

std::array<SummaryRow, 11> summary_rows(const m3::DriverDevmode& devmode, std::span<const m3::ColorParam> palette,
                                        SummaryStates states, void* resources) {
    std::array<SummaryRow, 11> rows{};
    const auto& ip = devmode.Private.Image;
    // A nonzero effect type greys the rows for saturation, contrast, colour and white.
    const bool effect = ip.IP_EffectType != 0;
    if (ip.IP_VividTone >= 0 && ip.IP_VividTone <= 4) {
        // A tone of 2 gives bitmap 15402 and value string 20022.
        rows[0] = {15400 + ip.IP_VividTone, joined(resources, 20060, 20020 + ip.IP_VividTone), false};
    }
    rows[1] = {15500, with_number(resources, 20062, ip.IP_Brightness), false};
    rows[2] = {15501, with_number(resources, 20063, ip.IP_Saturation), effect};
    rows[3] = {15502, with_number(resources, 20064, ip.IP_Contrast), effect};
    rows[4] = {15503, with_number(resources, 20065, ip.IP_Edge), false};
    for (std::size_t k = 0; k < palette.size(); ++k) {
        const auto& e = palette[k];
        // Palette channels are narrowed to signed bytes first, so 200 matches a record value of
        // -56. The first of several equal entries wins, and its index picks the bitmap.
        if (static_cast<std::int8_t>(e.Red) == ip.IP_Red && static_cast<std::int8_t>(e.Green) == ip.IP_Green &&
            static_cast<std::int8_t>(e.Blue) == ip.IP_Blue) {
            rows[5] = {15600 + static_cast<int>(k), resource_string(resources, 20066), effect};
            break;
        }
    }
    if (ip.IP_EffectType >= 0 && ip.IP_EffectType <= 11) {
        rows[6] = {15300 + ip.IP_EffectType, joined(resources, 20061, 20030 + ip.IP_EffectType), false};
    }
    if (ip.IP_White == 0 || ip.IP_White == 1) {
        rows[7] = {15504, resource_string(resources, ip.IP_White == 1 ? 20067 : 20068), effect};
    }
    if (ip.IP_Noise == 0 || ip.IP_Noise == 1) {
        rows[8] = {15505, resource_string(resources, ip.IP_Noise == 1 ? 20069 : 20070), false};
    }
    const int nup = devmode.Private.NupSetting;
    if (states.nup != 0 && nup >= 0 && nup <= 4) rows[9] = {15100 + nup, resource_string(resources, 20000 + nup), false};
    const int order = devmode.Private.NupOrder;
    if (states.nup_order != 0) {
        // Setting 1 has two orders and settings 2 to 4 have four, with separate id ranges: order 2
        // gives bitmap 15201 and string 20011 in the first case, 15205 and 20015 in the second.
        if (nup == 1 && (order == 1 || order == 2)) {
            rows[10] = {15199 + order, resource_string(resources, 20009 + order), false};
        } else if (nup >= 2 && nup <= 4 && order >= 1 && order <= 4) {
            rows[10] = {15203 + order, resource_string(resources, 20013 + order), false};
        }
    }
    return rows;
}

}  // namespace ui2k

#include "imageproc/edge_table.h"

#include <algorithm>

namespace m3::imageproc {
namespace {

constexpr int kFloor = 32;  // the least gain of any non-zero level, scaled by 256

}  // namespace

int EdgeTable::gain(int level) noexcept {
    level = std::clamp(level, 0, 255);
    static constexpr int kLowLevels[] = {0, 128, 256, 512, 768};
    // Level 5 continues the 256 x (level - 1) rule of the higher levels.
    const int g = level < 5 ? kLowLevels[level] : 256 * (level - 1);
    return level == 0 ? 0 : std::max(g, kFloor);
}

EdgeTable::EdgeTable(int level) noexcept {
    const int g = gain(level);
    const int b = g == 0 ? 0 : kFloor;
    for (int d = 0; d <= kMaxDifference; ++d) {
        int t;
        if (d < 8) {
            t = (d * b) >> 8;
        } else if (d < 16) {
            t = (8 * b + (d - 8) * (2 * g - b)) >> 8;
        } else if (d < 32) {
            t = (g * d) >> 8;
        } else {
            t = (g * 32) >> 8;
        }
        values_[kMaxDifference + d] = static_cast<std::int16_t>(t);
        values_[kMaxDifference - d] = static_cast<std::int16_t>(-t);
    }
}

}  // namespace m3::imageproc

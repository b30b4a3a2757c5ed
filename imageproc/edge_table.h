#pragma once
// The edge filter's difference table: how much a luminance difference to one neighbour
// pushes a sample, by sharpening level. Small differences (noise) barely move, mid-range
// ones are boosted most, large ones are capped.
#include <array>
#include <cstdint>

namespace m3::imageproc {

class EdgeTable {
public:
    static constexpr int kMaxDifference = 255;

    // Level 0 gives a table of zeros; negative levels count as 0, levels above 255 as 255.
    explicit EdgeTable(int level = 0) noexcept;

    [[nodiscard]] int operator()(int difference) const noexcept { return values_[difference + kMaxDifference]; }
    [[nodiscard]] static int gain(int level) noexcept;

private:
    std::array<std::int16_t, 2 * kMaxDifference + 1> values_{};
};

}  // namespace m3::imageproc

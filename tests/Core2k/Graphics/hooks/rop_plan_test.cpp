// Every raster operation with a pattern brush, through DrvBitBlt, against a direct
// three-operand evaluation with the pattern magnified (x2 at 300 dpi) and laid in page
// phase: on a band away from the page origin, with a source, a destination and a clip.
#include <gtest/gtest.h>

#include <string>

#include "Core2k/Graphics/hooks/rop_plans.h"
#include "hook_fixture.h"

namespace {

using hooktest::Bitmap;
using hooktest::HookFixture;
using hooktest::noise;

constexpr int kWidth = 24, kHeight = 20;
constexpr int kTile = 3;           // pattern pixels a side
constexpr int kMagnified = 2;      // at 300 dpi
constexpr EngPoint kBand{3, 5};    // the band's origin on the page
constexpr EngRect kRect{2, 1, 21, 17};
constexpr EngRect kClip{0, 0, 18, 20};
constexpr EngPoint kSourceOrigin{1, 2};

bool uses_pattern(int code) { return (((code >> 4) ^ code) & 0x0F) != 0; }

struct Scene {
    HookFixture fx{300, kBand, {kWidth, kHeight}};
    Bitmap source{kWidth, kHeight};
    Bitmap pattern{kTile, kTile};
    Bitmap mask{kTile, kTile, ENG_FORMAT_1BPP};

    Scene() {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                fx.band_bitmap().set(x, y, noise(static_cast<std::uint32_t>(y * kWidth + x)));
                source.set(x, y, noise(static_cast<std::uint32_t>(1000 + y * kWidth + x)));
            }
        }
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < kTile; ++x) {
                pattern.set(x, y, noise(static_cast<std::uint32_t>(5000 + y * kTile + x)));
                mask.set(x, y, (x + 2 * y) % 3 != 0 ? 1u : 0u);
            }
        }
    }

    // Page phase of a band pixel in the magnified tile, in pattern pixels.
    static int cell(int band, int v) { return ((band + v) % (kTile * kMagnified)) / kMagnified; }

    // What the band should hold after the operation, pixel by pixel.
    std::uint32_t expected(int code, bool masked, int x, int y, std::uint32_t before) const {
        const bool in_rect = x >= kRect.left && x < kRect.right && y >= kRect.top && y < kRect.bottom;
        const bool in_clip = x >= kClip.left && x < kClip.right && y >= kClip.top && y < kClip.bottom;
        if (!in_rect || !in_clip) return before;
        const int px = cell(kBand.x, x), py = cell(kBand.y, y);
        if (masked && mask.get(px, py) == 0) return before;
        const std::uint32_t p = pattern.get(px, py);
        const std::uint32_t s = source.get(x - kRect.left + kSourceOrigin.x, y - kRect.top + kSourceOrigin.y);
        return hooktest::rop3(static_cast<std::uint8_t>(code), p, s, before);
    }

    void check(int code, bool masked) {
        std::vector<std::uint32_t> before;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) before.push_back(fx.at(x, y));
        BRUSHOBJ* brush = fx.pattern_brush(pattern, masked ? &mask : nullptr);
        CLIPOBJ* clip = EngCreateClip(&kClip, 1);
        const EngPoint any_origin{7, 7};  // the driver lays the pattern in page phase itself
        const std::uint32_t rop4 = masked ? (0xAA00u | code) : static_cast<std::uint32_t>(code) * 0x101u;
        ASSERT_EQ(m3::gdrv::bit_blt(fx.band(), source.so(), nullptr, clip, nullptr, &kRect, &kSourceOrigin, nullptr,
                                    brush, &any_origin, rop4),
                  1);
        EngDeleteClip(clip);
        int wrong = 0;
        std::string first;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint32_t want = expected(code, masked, x, y, before[static_cast<std::size_t>(y * kWidth + x)]);
                if (fx.at(x, y) != want && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
            }
        }
        EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first;
    }
};

class EveryRop : public ::testing::TestWithParam<int> {};

TEST_P(EveryRop, EqualsTheThreeOperandOperation) {
    Scene scene;
    scene.check(GetParam(), false);
}

// A transparent operation (0xAA in the second byte) with a masked brush leaves the
// pixels under the brush's zero mask bits.
class EveryPatternRopMasked : public ::testing::TestWithParam<int> {};

TEST_P(EveryPatternRopMasked, LeavesTheMaskedPixels) {
    Scene scene;
    scene.check(GetParam(), true);
}

std::vector<int> all_codes() {
    std::vector<int> v;
    for (int c = 0; c < 256; ++c) v.push_back(c);
    return v;
}

std::vector<int> pattern_codes() {
    std::vector<int> v;
    for (int c = 0; c < 256; ++c) {
        if (uses_pattern(c)) v.push_back(c);
    }
    return v;
}

std::string code_name(const ::testing::TestParamInfo<int>& info) {
    char name[8];
    std::snprintf(name, sizeof name, "rop%02X", info.param);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Codes, EveryRop, ::testing::ValuesIn(all_codes()), code_name);
INSTANTIATE_TEST_SUITE_P(Codes, EveryPatternRopMasked, ::testing::ValuesIn(pattern_codes()), code_name);

// The plans the table must spell out as given, and a plan for exactly the operations
// that use the pattern.
TEST(RopPlanTable, KeepsTheGivenRowsAndPlansEveryPatternOperation) {
    struct Row {
        std::uint8_t code;
        std::vector<int> steps;
        std::vector<std::uint8_t> ops;
    };
    const Row rows[] = {
        {0xF0, {1}, {0xCC}},
        {0x5A, {1}, {0x66}},
        {0xA0, {1}, {0x88}},
        {0xFA, {1}, {0xEE}},
        {0x0F, {1}, {0x33}},
        {0x50, {1}, {0x44}},
        {0xB8, {1, 2, 1}, {0x66, 0x88, 0x66}},
        {0xAC, {2, 1, 2}, {0x66, 0x88, 0x66}},
        {0x65, {3, 4, 6}, {0xCC, 0xDD, 0x66}},
        {0xCA, {5, 4, 3, 6}, {0xCC, 0x66, 0x88, 0x66}},
        {0xE2, {3, 5, 4, 6}, {0xCC, 0x66, 0x88, 0x66}},
    };
    for (const Row& row : rows) {
        const m3::gdrv::RopPlan& plan = m3::gdrv::rop_plan(row.code);
        std::vector<int> steps;
        std::vector<std::uint8_t> ops;
        for (int i = 0; i < m3::gdrv::kMaxPlanSteps && m3::gdrv::plan_step(plan, i) != 0; ++i) {
            steps.push_back(m3::gdrv::plan_step(plan, i));
            ops.push_back(plan.ops[i]);
        }
        EXPECT_EQ(steps, row.steps) << int(row.code);
        EXPECT_EQ(ops, row.ops) << int(row.code);
    }
    int planned = 0;
    for (int c = 0; c < 256; ++c) {
        const bool has_plan = m3::gdrv::rop_plan(static_cast<std::uint8_t>(c)).steps != 0;
        EXPECT_EQ(has_plan, uses_pattern(c)) << c;
        planned += has_plan ? 1 : 0;
    }
    EXPECT_EQ(planned, 240);
}

}  // namespace

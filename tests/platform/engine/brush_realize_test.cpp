// Realized brushes: the engine asks the driver's callback once per brush, hands it
// the pattern, mask and hatch index, and keeps what the driver allocated.
#include <cstring>

#include "engine_fixture.h"

// The definition is compiled as C, so this declaration needs C linkage to match its unmangled
// name.
extern "C" int engine_header_compiles_as_c(void);

namespace {

using engtest::Bitmap;
using engtest::Brush;

// realize() fills in what it was handed; refuse works the other way and lets a test make the
// callback fail.
struct Seen {
    int calls = 0;
    uint32_t hatch = 0;
    EngSize pattern_size{0, 0};
    bool had_mask = false;
    uint32_t colour_of_one = 0;
    bool refuse = false;
};
Seen g_seen;

// Recording comes before the checks, so a refused call is still counted. Returning 0 reports
// failure to the engine, 1 success.
int realize(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, uint32_t hatch) {
    ++g_seen.calls;
    g_seen.hatch = hatch;
    g_seen.pattern_size = pattern ? pattern->size : EngSize{0, 0};
    g_seen.had_mask = mask != nullptr;
    g_seen.colour_of_one = XLATEOBJ_iXlate(xlate, 1);
    if (g_seen.refuse || !target || !target->driver_device) return 0;
    // The engine allocates the record, and only its first word gets a marker that the tests can
    // recognise.
    auto* record = static_cast<uint32_t*>(BRUSHOBJ_pvAllocRbrush(brush, 16));
    if (!record) return 0;
    record[0] = 0xB0B0;
    return 1;
}

class Realize : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is global, so counts from an earlier test would otherwise carry over.
        g_seen = Seen{};
        dev_ = EngCreateDevice();
        EngSetDriverDevice(dev_, &instance_);
        EngDriverCallbacks cb{};
        cb.realize_brush = realize;
        EngSetDriverCallbacks(dev_, &cb);
    }
    void TearDown() override { EngDeleteDevice(dev_); }
    HDEV dev_ = nullptr;
    int instance_ = 0;
};

TEST_F(Realize, PatternBrushIsRealizedOnceWithItsPatternAndMask) {
    Bitmap pat(8, 8, ENG_FORMAT_1BPP), mask(8, 8, ENG_FORMAT_1BPP);
    Brush brush(EngCreatePatternBrush(pat.handle(), mask.handle(), engtest::kRed, engtest::kWhite));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->solid_color, ENG_NO_SOLID_COLOR);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.get()), nullptr);  // no device yet
    EngSetBrushDevice(brush.get(), dev_);
    // The first request makes the engine call realize(); the second one below must return the same
    // pointer with the count still at 1.
    auto* record = static_cast<uint32_t*>(BRUSHOBJ_pvGetRbrush(brush.get()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[0], 0xB0B0u);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.get()), record);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.hatch, uint32_t(ENG_HATCH_PATTERN));
    EXPECT_EQ(g_seen.pattern_size.cx, 8);
    EXPECT_TRUE(g_seen.had_mask);
    EXPECT_EQ(g_seen.colour_of_one, engtest::kRed);  // 1-bit patterns translate to the brush colours
}

TEST_F(Realize, HatchBrushPassesItsIndexAndSolidBrushesAreNeverRealized) {
    Brush hatch(EngCreateHatchBrush(ENG_HATCH_CROSS, 0, engtest::kWhite));
    EngSetBrushDevice(hatch.get(), dev_);
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(hatch.get()), nullptr);
    EXPECT_EQ(g_seen.hatch, uint32_t(ENG_HATCH_CROSS));
    // The driver gets the hatch as a pattern 8 pixels wide too, not just as an index.
    EXPECT_EQ(g_seen.pattern_size.cx, 8);
    Brush solid(EngCreateSolidBrush(engtest::kRed));
    EngSetBrushDevice(solid.get(), dev_);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid.get()), nullptr);
    // This is still the one call made for the hatch brush: the solid brush returned null without
    // asking the driver.
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(EngCreateHatchBrush(6, 0, 0), nullptr);
}

TEST_F(Realize, RefusedRealizationLeavesNothingAndMayBeAskedAgain) {
    g_seen.refuse = true;
    Bitmap pat(2, 2, ENG_FORMAT_24BPP);
    Brush brush(EngCreatePatternBrush(pat.handle(), nullptr, 0, 0));
    EngSetBrushDevice(brush.get(), dev_);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.get()), nullptr);
    g_seen.refuse = false;
    // The refusal is not remembered, so the same brush reaches the callback again and both
    // attempts count.
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(brush.get()), nullptr);
    EXPECT_EQ(g_seen.calls, 2);
}

TEST(CInterface, HeaderCompilesAsC) { EXPECT_EQ(engine_header_compiles_as_c(), 1); }

}  // namespace

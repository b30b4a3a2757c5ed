// The monochrome dither request: solid brushes on 1-bit targets ask the driver's
// hook for a pattern; without a hook, or when it declines, the nearest solid colour.
#include "engine_fixture.h"

namespace {

using engtest::Bitmap;
using engtest::Brush;

// decline is a test's instruction to stripes(); the other fields record what the engine passed.
struct HookLog {
    int calls = 0;
    uint32_t mode = 0, colour = 0;
    void* device = nullptr;
    bool decline = false;
};
HookLog g_log;

// A vertical-stripes pattern: even columns white.
uint32_t stripes(void* device, uint32_t mode, uint32_t colour, uint32_t* pattern) {
    ++g_log.calls;
    g_log.mode = mode;
    g_log.colour = colour;
    g_log.device = device;
    // The call is logged before this point, so a declined request still counts. Returning 0 tells
    // the engine that no pattern was made.
    if (g_log.decline) return 0;
    // The leftmost pixel is the highest bit, so each hex digit A, binary 1010, lights the first
    // and third of four columns.
    for (int y = 0; y < 32; ++y) pattern[y] = 0xAAAAAAAAu;
    return DCR_DRIVER;
}

class Dither : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is global, so it must be cleared before each test counts its calls.
        g_log = HookLog{};
        dev_ = EngCreateDevice();
        EngSetDriverDevice(dev_, &instance_);
        EngDriverCallbacks cb{};
        cb.dither_color = stripes;
        EngSetDriverCallbacks(dev_, &cb);
    }
    void TearDown() override { EngDeleteDevice(dev_); }
    HDEV dev_ = nullptr;
    int instance_ = 0;
};

TEST_F(Dither, SolidBrushOnOneBitTargetUsesTheDriversPattern) {
    Bitmap mono(64, 4, ENG_FORMAT_1BPP);
    // The association gives the surface its device, and with it the dither entry; hook flags of 0
    // are enough.
    ASSERT_TRUE(EngAssociateSurface(mono.handle(), dev_, 0));
    Brush grey(EngCreateSolidBrush(0x808080));
    const EngRect rect{0, 0, 64, 4};
    ASSERT_TRUE(EngBitBlt(mono.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, grey.get(), nullptr,
                          0xF0F0));
    EXPECT_EQ(g_log.calls, 1);
    EXPECT_EQ(g_log.mode, uint32_t(DM_MONOCHROME));
    EXPECT_EQ(g_log.colour, 0x808080u);
    EXPECT_EQ(g_log.device, &instance_);
    // The target is twice as wide as the 32-pixel pattern, so columns 32 to 63 check that it
    // repeats.
    for (int x = 0; x < 64; ++x) EXPECT_EQ(mono.get(x, 2), x % 2 == 0 ? 1u : 0u) << x;
}

TEST_F(Dither, DeclinedOrMissingHookGivesTheNearestSolidColour) {
    g_log.decline = true;
    Bitmap mono(8, 1, ENG_FORMAT_1BPP);
    ASSERT_TRUE(EngAssociateSurface(mono.handle(), dev_, 0));
    // 0xC0 is nearer to 0xFF than to 0, so the nearest solid colour is white, pixel value 1.
    Brush light(EngCreateSolidBrush(0xC0C0C0));
    const EngRect rect{0, 0, 8, 1};
    ASSERT_TRUE(EngBitBlt(mono.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, light.get(), nullptr,
                          0xF0F0));
    EXPECT_EQ(g_log.calls, 1);
    EXPECT_EQ(mono.count(1), 8);

    Bitmap unassociated(8, 1, ENG_FORMAT_1BPP);
    Brush dark(EngCreateSolidBrush(0x202020));
    ASSERT_TRUE(EngBitBlt(unassociated.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, dark.get(),
                          nullptr, 0xF0F0));
    EXPECT_EQ(unassociated.count(0), 8);
    // A surface without a device has no hook to ask, so the count stays at the 1 left by the first
    // transfer.
    EXPECT_EQ(g_log.calls, 1);
}

TEST_F(Dither, ColourTargetsNeverAsk) {
    Bitmap colour(4, 4, ENG_FORMAT_24BPP);
    ASSERT_TRUE(EngAssociateSurface(colour.handle(), dev_, 0));
    Brush grey(EngCreateSolidBrush(0x808080));
    const EngRect rect{0, 0, 4, 4};
    ASSERT_TRUE(EngBitBlt(colour.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, grey.get(), nullptr,
                          0xF0F0));
    EXPECT_EQ(g_log.calls, 0);
    EXPECT_EQ(colour.count(0x808080), 16);
}

TEST_F(Dither, DirectRequest) {
    uint32_t pattern[32] = {};
    EXPECT_TRUE(EngDitherColor(dev_, 0x112233, pattern));
    // Row 31 is the last one, so this checks that the pattern reaches the end of the caller's
    // array.
    EXPECT_EQ(pattern[31], 0xAAAAAAAAu);
    EXPECT_FALSE(EngDitherColor(nullptr, 0, pattern));
}

}  // namespace

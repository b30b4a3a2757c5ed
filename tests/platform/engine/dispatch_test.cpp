// Routing: hooked calls reach the driver's entry (which draws through the engine in
// turn), unhooked calls and hooks without an entry are drawn by the engine.
#include "engine_fixture.h"

namespace {

using engtest::Bitmap;
using engtest::Brush;

int g_driver_blts = 0;
int g_driver_gradients = 0;

// A driver entry that marks its work: it draws what it was asked, then one green pixel.
int driver_bitblt(SURFOBJ* t, SURFOBJ* s, SURFOBJ* m, CLIPOBJ* c, XLATEOBJ* x, const EngRect* r, const EngPoint* so,
                  const EngPoint* mo, BRUSHOBJ* b, const EngPoint* bo, uint32_t rop4) {
    ++g_driver_blts;
    const EngRect corner{0, 0, 1, 1};
    BRUSHOBJ green{engtest::kGreen, nullptr, 0, nullptr};
    // EngBitBlt draws directly, whereas EngDrawBitBlt would look at the hooks and come back into
    // this entry. The green pixel is drawn only if the first transfer succeeded.
    return EngBitBlt(t, s, m, c, x, r, so, mo, b, bo, rop4) &&
           EngBitBlt(t, nullptr, nullptr, nullptr, nullptr, &corner, nullptr, nullptr, &green, nullptr, 0xF0F0);
}

int driver_gradient(SURFOBJ*, CLIPOBJ*, XLATEOBJ*, const EngVertex*, uint32_t, const void*, uint32_t, const EngRect*,
                    const EngPoint*, uint32_t) {
    // This entry reports success without drawing, so the pixels beneath stay as they were and show
    // that the engine did not paint the gradient.
    ++g_driver_gradients;
    return 1;
}

// hooks says which calls the surface sends to the driver and driver_has_bitblt whether an entry is
// there; the driver's transfer is reached only when both hold.
struct RouteCase {
    const char* name;
    uint32_t hooks;
    bool driver_has_bitblt;
    int expected_blts, expected_gradients;
};

class Routing : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routing, HookFlagsAndEntriesDecideWhoDraws) {
    const RouteCase c = GetParam();
    g_driver_blts = g_driver_gradients = 0;
    HDEV dev = EngCreateDevice();
    EngDriverCallbacks cb{};
    cb.bit_blt = c.driver_has_bitblt ? driver_bitblt : nullptr;
    // The gradient entry is set in every case, so gradient routing depends on the flag alone.
    cb.gradient_fill = driver_gradient;
    EngSetDriverCallbacks(dev, &cb);
    Bitmap band(8, 8, ENG_FORMAT_24BPP);
    ASSERT_TRUE(EngAssociateSurface(band.handle(), dev, c.hooks));
    Brush red(EngCreateSolidBrush(engtest::kRed));
    const EngRect rect{0, 0, 8, 8};
    ASSERT_TRUE(EngDrawBitBlt(band.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, red.get(), nullptr,
                              0xF0F0));
    // Both vertices are black and sit at opposite corners of the band, so a gradient drawn by the
    // engine blackens it.
    const EngVertex v[] = {{0, 0, 0, 0, 0, 0}, {8, 8, 0, 0, 0, 0}};
    const EngGradientRect mesh{0, 1};
    ASSERT_TRUE(EngDrawGradientFill(band.so(), nullptr, nullptr, v, 2, &mesh, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
    // No line entry is set, so the engine draws this red line in every case, with or without
    // HOOK_LINETO.
    ASSERT_TRUE(EngDrawLineTo(band.so(), nullptr, red.get(), 0, 7, 8, 7, nullptr, engtest::kCopyPen));
    EXPECT_EQ(g_driver_blts, c.expected_blts);
    EXPECT_EQ(g_driver_gradients, c.expected_gradients);
    // Whoever drew the transfer, the band holds it (the gradient drew black unless the driver took it).
    EXPECT_EQ(band.get(4, 7), engtest::kRed);
    // "quality" leaves the driver's green pixel, "speed" keeps the engine's red because the
    // driver's gradient drew nothing, and the other two show the engine's black gradient.
    EXPECT_EQ(band.get(0, 0), c.expected_blts ? engtest::kGreen : (c.expected_gradients ? engtest::kRed : 0u));
    EngDeleteDevice(dev);
}

INSTANTIATE_TEST_SUITE_P(Cases, Routing,
                         ::testing::Values(RouteCase{"quality", HOOK_BITBLT | HOOK_LINETO | HOOK_GRADIENTFILL, true, 1, 1},
                                           RouteCase{"speed", HOOK_GRADIENTFILL, true, 0, 1},
                                           RouteCase{"hook_without_entry", HOOK_BITBLT, false, 0, 0},
                                           RouteCase{"no_hooks", 0, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Routing, SurfaceWithoutDeviceIsDrawnByTheEngine) {
    Bitmap bmp(2, 2, ENG_FORMAT_8BPP);
    const EngRect rect{0, 0, 2, 2};
    // 0xFFFF sets every bit whatever the inputs, so no brush or source is needed and an 8-bit
    // pixel becomes 255.
    EXPECT_TRUE(EngDrawBitBlt(bmp.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0xFFFF));
    EXPECT_EQ(bmp.count(255), 4);
    EXPECT_FALSE(EngDrawBitBlt(nullptr, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0));
}

}  // namespace

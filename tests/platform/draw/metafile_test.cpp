// Recording enhanced metafiles: the bytes are checked by libuemf, and played back they
// give the pixels the same drawing gives directly.
#include <gtest/gtest.h>

#include "draw_fixtures.h"
#include "emf_check.h"
#include "host/draw/device_context.h"
#include "host/draw/emf_player.h"
#include "host/draw/metafile.h"

namespace host::draw {
namespace {

using testing::checked_records;
using testing::i32_at;
using testing::kWhite;
using testing::u32_at;

// At 300 dpi these pixels span about 100 x 148 mm (1181 / 300 * 25.4 = 99.99), so the frame of
// 10000 x 14800 hundredths of a millimetre used below covers the whole device.
const ReferenceDevice kReference = ReferenceDevice::at_dpi({1181, 1748}, 300);

// Keeps just the record types, in file order, so that a whole sequence can be compared in one
// expectation.
std::vector<std::uint32_t> types(const std::vector<testing::EmfRecordRef>& records) {
    std::vector<std::uint32_t> t;
    for (const auto& r : records) t.push_back(r.type);
    return t;
}

// A band of 24-bit pixels, one colour.
Dib band(int width, int height, Rgb color) { return Dib::from_bitmap(Bitmap(width, height, pack(color)), {0, 0, width, height}); }

TEST(Metafile, HeaderCarriesFrameDeviceAndCounts) {
    MetafileRecorder mf(kReference, {0, 0, 10000, 14800});
    DeviceContext dc(mf);
    dc.fill_rect({10, 10, 20, 20}, {1, 2, 3});
    auto bytes = mf.close();
    ASSERT_TRUE(bytes) << bytes.message();
    const auto records = checked_records(*bytes);
    // A hard stop: front() and back() need records to look at, and the header and the end record
    // have to be two different ones.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.front().type, U_EMR_HEADER);
    EXPECT_EQ(records.back().type, U_EMR_EOF);
    EXPECT_EQ(u32_at(*bytes, 48), bytes->size()) << "byte count";
    // The count takes in the header and the end record as well as the drawing between them.
    EXPECT_EQ(u32_at(*bytes, 52), records.size()) << "record count";
    EXPECT_EQ(i32_at(*bytes, 24), 0);
    EXPECT_EQ(i32_at(*bytes, 32), 10000);
    EXPECT_EQ(i32_at(*bytes, 36), 14800);
    EXPECT_EQ(i32_at(*bytes, 72), 1181) << "reference device width at offset 72";
    EXPECT_EQ(i32_at(*bytes, 76), 1748);
    // Bounds: what was drawn, inclusive.
    EXPECT_EQ(i32_at(*bytes, 8), 10);
    // The bounds at offsets 8, 12, 16 and 20 are left, top, right and bottom. The fill ends before
    // row 20, so the last row it touches, 19, is stored.
    EXPECT_EQ(i32_at(*bytes, 20), 19);

    // The parsed header has to agree with the raw offsets above: the frame in hundredths of a
    // millimetre, the device in pixels.
    auto header = read_emf_header(*bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame, (Rect{0, 0, 10000, 14800}));
    EXPECT_EQ(header->device, (Size{1181, 1748}));

    EXPECT_FALSE(mf.close()) << "closing twice is an error";
}

TEST(Metafile, TwoBandsBecomeTwoBitmapRecordsAtTheirRows) {
    MetafileRecorder mf(kReference, {0, 0, 10000, 14800});
    DeviceContext dc(mf);
    // Two bands of 874 rows make up the 1748 rows of the reference device, so the second starts
    // exactly where the first ends.
    const int width = 1181, band_height = 874;
    const Dib top = band(width, band_height, {200, 0, 0}), bottom = band(width, band_height, {0, 0, 200});
    dc.stretch_dib({0, 0, width, band_height}, top.view());
    dc.stretch_dib({0, band_height, width, 2 * band_height}, bottom.view());
    auto bytes = mf.close();
    ASSERT_TRUE(bytes);
    std::vector<std::size_t> at;
    for (const auto& r : checked_records(*bytes))
        if (r.type == U_EMR_STRETCHDIBITS) at.push_back(r.offset);
    // Bands merged into one record, or split further, would fail here, before at[0] and at[1] are
    // read.
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(i32_at(*bytes, at[0] + 28), 0) << "yDest of the first band";
    EXPECT_EQ(i32_at(*bytes, at[1] + 28), band_height) << "yDest of the second band";
    EXPECT_EQ(i32_at(*bytes, at[1] + 72), width) << "cxDest";
    EXPECT_EQ(u32_at(*bytes, at[1] + 68), 0x00CC0020u) << "copied as it is";
}

TEST(Metafile, ClipsAndGradientsAreRecordedInOrder) {
    MetafileRecorder mf(kReference, {0, 0, 10000, 14800});
    DeviceContext dc(mf);
    dc.select_clip({0, 0, 500, 500});
    dc.intersect_clip({10, 10, 400, 400});
    // Three points become one MOVETOEX and two LINETO records; the third side comes from
    // CLOSEFIGURE.
    const std::vector<std::vector<Point>> path{{{0, 0}, {300, 0}, {0, 300}}};
    dc.select_clip_path(path);
    // Colour channels are 16 bits wide. The rectangle {0, 1} takes vertices 0 and 1 as opposite
    // corners, while the triangle uses all three, so both calls share one vertex array.
    const GradientVertex v[] = {{0, 0, 0xFF00, 0, 0, 0}, {100, 50, 0, 0, 0xFF00, 0}, {0, 50, 0, 0xFF00, 0, 0}};
    const GradientRect r[] = {{0, 1}};
    const GradientTriangle t[] = {{0, 1, 2}};
    dc.gradient_fill(v, r, true);
    dc.gradient_fill(v, t);
    // Resetting the clip is a record of its own, the second EXTSELECTCLIPRGN in the expected list;
    // without it a player would keep the path clip for whatever follows.
    dc.reset_clip();
    auto bytes = mf.close();
    ASSERT_TRUE(bytes);
    const std::vector<std::uint32_t> want{
        U_EMR_HEADER,   U_EMR_EXTSELECTCLIPRGN, U_EMR_INTERSECTCLIPRECT, U_EMR_BEGINPATH,    U_EMR_MOVETOEX,
        U_EMR_LINETO,   U_EMR_LINETO,           U_EMR_CLOSEFIGURE,       U_EMR_ENDPATH,      U_EMR_SELECTCLIPPATH,
        U_EMR_GRADIENTFILL, U_EMR_GRADIENTFILL, U_EMR_EXTSELECTCLIPRGN,  U_EMR_EOF};
    const auto records = checked_records(*bytes);
    EXPECT_EQ(types(records), want);
    // Index 10 counts from the header at 0: nine clip and path records come in between, and the
    // two gradients are 10 and 11. In each, offset 24 holds the vertex count, 28 the number of
    // shapes and 32 the mode.
    const std::size_t g = records[10].offset;
    EXPECT_EQ(u32_at(*bytes, g + 24), 3u) << "vertices";
    EXPECT_EQ(u32_at(*bytes, g + 28), 1u) << "rectangles";
    EXPECT_EQ(u32_at(*bytes, g + 32), 1u) << "vertical";
    EXPECT_EQ(u32_at(*bytes, records[11].offset + 32), 2u) << "triangles";
}

// The same scene drawn directly and through a metafile.
void scene(DeviceContext& dc) {
    dc.fill_rect({0, 0, 120, 90}, system_color(SysColor::ButtonFace));
    // A named variable, because BorderAdjust makes draw_edge shrink the rectangle it is given.
    Rect r{4, 4, 116, 86};
    dc.draw_edge(r, EdgeSunken, BorderRect | BorderAdjust);
    dc.set_pen({PenStyle::Dot, {255, 0, 0}, 1});
    dc.move_to({10, 20});
    dc.line_to({100, 20});
    dc.set_pen({PenStyle::Solid, {0, 0, 0}, 1});
    dc.move_to({10, 25});
    dc.line_to({60, 70});
    const Dib pic = Dib::from_bitmap(Bitmap(3, 2, pack({0, 128, 255})), {0, 0, 3, 2});
    dc.stretch_dib({70, 30, 100, 50}, pic.view());
    const GradientVertex v[] = {{10, 60, 0xFF00, 0xFF00, 0, 0}, {50, 80, 0, 0, 0xFF00, 0}};
    const GradientRect g[] = {{0, 1}};
    // The strip and the diamond must end at restore(). The polygon further down starts at x = 80,
    // outside the strip's 20..40, and would vanish if the clip stayed on.
    dc.save();
    dc.intersect_clip({20, 0, 40, 90});
    dc.gradient_fill(v, g, false);
    // A diamond combined with the strip: only their common part is drawn.
    const std::vector<std::vector<Point>> diamond{{{30, 55}, {45, 70}, {30, 85}, {15, 70}}};
    dc.select_clip_path(diamond, true);
    dc.fill_rect({0, 0, 120, 90}, {90, 0, 90});
    dc.restore();
    dc.set_brush(Rgb{0, 200, 0});
    const std::vector<Point> tri{{80, 60}, {110, 60}, {95, 80}};
    dc.polygon(tri);
    dc.set_font({"DejaVu Sans", 11, 700, false});
    dc.set_text_color({0, 0, 128});
    dc.set_background_mode(Background::Transparent);
    dc.draw_text({10, 30, 65, 50}, "Colour", TextCenter | TextSingleLine | TextVCenter);
}

// Draws the scene three ways: straight onto pixels, through one recording, and through a recording
// of that recording's playback. Each result has to match the direct one pixel for pixel.
TEST(Metafile, PlayedBackItGivesTheSamePixels) {
    Bitmap direct(120, 90);
    PixelTarget dt(direct);
    DeviceContext ddc(dt);
    scene(ddc);

    // The device has the bitmap's size, the frame is left empty and playback gets no destination,
    // so one recorded unit has to land on one pixel.
    MetafileRecorder mf(ReferenceDevice::at_dpi({120, 90}, 96), {});
    DeviceContext mdc(mf);
    scene(mdc);
    auto bytes = mf.close();
    ASSERT_TRUE(bytes);
    // Called for its checks alone; the list it returns is not needed here.
    checked_records(*bytes);

    Bitmap played(120, 90);
    PixelTarget pt(played);
    DeviceContext pdc(pt);
    const Status st = play_emf(*bytes, pdc);
    ASSERT_TRUE(st) << st.message();
    // Counting gives one figure on failure instead of up to 120 * 90 = 10800 separate messages.
    int differ = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) differ += direct.pixel(x, y) != played.pixel(x, y);
    EXPECT_EQ(differ, 0);

    // Recorded again through the player, the metafile is still valid and still the scene.
    MetafileRecorder again(ReferenceDevice::at_dpi({120, 90}, 96), {});
    // The player draws through a DeviceContext, so a recorder can stand behind it just as a bitmap
    // can.
    DeviceContext adc(again);
    ASSERT_TRUE(play_emf(*bytes, adc));
    auto rerecorded = again.close();
    ASSERT_TRUE(rerecorded);
    checked_records(*rerecorded);
    Bitmap replayed(120, 90);
    PixelTarget rt(replayed);
    DeviceContext rdc(rt);
    ASSERT_TRUE(play_emf(*rerecorded, rdc));
    differ = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) differ += direct.pixel(x, y) != replayed.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST(Metafile, PlayingIntoARectangleScalesTheFrameOntoIt) {
    // 100 x 100 reference pixels at 254 dpi: 10 mm, a frame of 1000 x 1000 hundredths.
    const ReferenceDevice ref = ReferenceDevice::at_dpi({100, 100}, 254);
    MetafileRecorder mf(ref, {0, 0, 1000, 1000});
    DeviceContext dc(mf);
    dc.fill_rect({0, 0, 50, 50}, {255, 0, 0});
    auto bytes = mf.close();
    ASSERT_TRUE(bytes);

    Bitmap b(60, 60);
    PixelTarget t(b);
    DeviceContext pdc(t);
    // The 100 reference pixels map onto 40 destination pixels, so the 50 filled ones become 20,
    // starting at 10.
    ASSERT_TRUE(play_emf(*bytes, pdc, {10, 10, 50, 50}));
    // Half the frame, so half the destination: 10..30.
    EXPECT_EQ(testing::ink_box(b), (Rect{10, 10, 30, 30}));
}

TEST(Metafile, PlayedClipResetsStayInsideTheCallersClip) {
    MetafileRecorder mf(ReferenceDevice::at_dpi({50, 50}, 96), {});
    DeviceContext dc(mf);
    // Recorded with no clip set. On playback it has to fall back to the clip the caller had on
    // entry, not to the whole bitmap.
    dc.reset_clip();
    dc.fill_rect({0, 0, 50, 50}, {255, 0, 0});
    auto bytes = mf.close();
    ASSERT_TRUE(bytes);
    Bitmap b(50, 50);
    PixelTarget t(b);
    DeviceContext pdc(t);
    pdc.select_clip({5, 5, 15, 15});
    ASSERT_TRUE(play_emf(*bytes, pdc));
    EXPECT_EQ(testing::ink_box(b), (Rect{5, 5, 15, 15}));
    EXPECT_EQ(pdc.clip_box(), (Rect{5, 5, 15, 15})) << "the caller's context is untouched";
}

TEST(Metafile, DrawingAfterCloseRecordsNothing) {
    MetafileRecorder mf(kReference, {0, 0, 100, 100});
    DeviceContext dc(mf);
    auto bytes = mf.close();
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(mf.closed());
    // The recorder is still attached to the context here, so a late call has to be harmless.
    dc.fill_rect({0, 0, 10, 10}, {0, 0, 0});
    EXPECT_EQ(types(checked_records(*bytes)), (std::vector<std::uint32_t>{U_EMR_HEADER, U_EMR_EOF}));
    // Offset 16 is the right edge. As bounds are inclusive, -1 lies before column 0 and so covers
    // no column at all.
    EXPECT_EQ(i32_at(*bytes, 16), -1) << "nothing drawn: empty bounds";
}

}  // namespace
}  // namespace host::draw

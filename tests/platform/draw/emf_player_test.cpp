// The player reads untrusted bytes: every record that lies about a size or an offset is
// refused with an error that names it, and nothing outside the bytes is read.
#include <gtest/gtest.h>

#include <functional>

#include "draw_fixtures.h"
#include "host/draw/device_context.h"
#include "host/draw/emf_player.h"
#include "host/draw/metafile.h"

namespace host::draw {
namespace {

using testing::kWhite;

// Overwrites four bytes in place, low byte first as metafiles store them. There is no bounds
// check, so at + 4 must lie within the vector.
void set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened before the shift; as a plain int, a value of 0x80 or more would be
    // shifted into the sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// A metafile with one record of each kind the cases corrupt, after a first fill.
std::vector<std::uint8_t> sample() {
    // The order of the drawing calls matters to the cases: the fill is recorded as a text record
    // before the real text, and the bitmap comes before the polygon.
    MetafileRecorder mf(ReferenceDevice::at_dpi({40, 40}, 96), {});
    DeviceContext dc(mf);
    dc.fill_rect({0, 0, 5, 5}, {255, 0, 0});
    const Dib pic = Dib::from_bitmap(Bitmap(2, 2, pack({0, 0, 255})), {0, 0, 2, 2});
    dc.stretch_dib({10, 10, 20, 20}, pic.view());
    const GradientVertex v[] = {{0, 0, 0xFF00, 0, 0, 0}, {10, 10, 0, 0, 0xFF00, 0}};
    const GradientRect g[] = {{0, 1}};
    dc.gradient_fill(v, g, false);
    dc.set_background_mode(Background::Transparent);
    dc.text_out({0, 20}, "Hi");
    const std::vector<Point> tri{{0, 0}, {10, 0}, {0, 10}};
    dc.polygon(tri);
    dc.select_clip({0, 0, 30, 30});
    auto bytes = mf.close();
    // A failed close gives an empty vector, which the corruption test rejects before it changes
    // anything.
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// Offset of the record of `type` numbered `nth` from 0.
std::size_t find_record(const std::vector<std::uint8_t>& b, std::uint32_t type, int nth = 0) {
    // Steps from record to record by the size stored four bytes in. This relies on sound sizes, as
    // a zero would never advance, so offsets are looked up before a case damages the bytes. nth
    // counts down only on a matching type, because the second half of the condition is not
    // evaluated otherwise.
    for (std::size_t at = 0; at + 8 <= b.size(); at += get32(b, at + 4))
        if (get32(b, at) == type && nth-- == 0) return at;
    ADD_FAILURE() << "no record of type " << type;
    return 0;
}

// corrupt edits a fresh sample in place; says is the part of the error message that shows the
// intended check refused it.
struct Corruption {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> corrupt;
    const char* says;
};

class Corruptions : public ::testing::TestWithParam<Corruption> {};

TEST_P(Corruptions, AreRefusedWithoutReadingPastTheBytes) {
    std::vector<std::uint8_t> bytes = sample();
    ASSERT_FALSE(bytes.empty());
    GetParam().corrupt(bytes);
    // Exactly the bytes, on the heap, so that a read past them shows under ASan.
    const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    Bitmap b(40, 40);
    PixelTarget t(b);
    DeviceContext dc(t);
    const Status st = play_emf(exact, dc);
    ASSERT_FALSE(st) << "a corrupt metafile plays as if it were sound";
    EXPECT_NE(st.message().find(GetParam().says), std::string::npos) << st.message();
}

// The sample's first EMR_EXTTEXTOUTW is the fill; the second carries the text.
constexpr int kTextRecord = 1;
constexpr std::uint32_t kStretch = 81, kGradient = 118, kText = 84, kPolygon = 3, kClipRgn = 75, kEof = 14;

// Offsets 40 and 48 lie in the file header: its signature and its total byte count. The others
// count from the start of the record found. In the stretch record, 48 is the offset of the bitmap
// header, 56 and 60 are the offset and length of the bits, and the bitmap header itself starts at
// 80 with its height 8 further on. The size 81 is refused because it is not a multiple of four.
INSTANTIATE_TEST_SUITE_P(
    Emf, Corruptions,
    ::testing::Values(
        Corruption{"Empty", [](auto& b) { b.clear(); }, "shorter than its header"},
        Corruption{"NoSignature", [](auto& b) { set32(b, 40, 0); }, "signature"},
        Corruption{"HeaderClaimsMoreBytes", [](auto& b) { set32(b, 48, static_cast<std::uint32_t>(b.size() + 4)); },
                   "header says"},
        Corruption{"ZeroSizedRecord", [](auto& b) { set32(b, find_record(b, kStretch) + 4, 0); }, "not a record size"},
        Corruption{"UnalignedRecord", [](auto& b) { set32(b, find_record(b, kStretch) + 4, 81); }, "not a record size"},
        Corruption{"RecordPastTheEnd", [](auto& b) { set32(b, find_record(b, kText) + 4, 0x7FFFFFF0u); },
                   "runs past the end"},
        Corruption{"BitsOffsetPastTheRecord", [](auto& b) { set32(b, find_record(b, kStretch) + 56, 0xFFFFFF00u); },
                   "EMR_STRETCHDIBITS"},
        Corruption{"BitsLongerThanTheRecord", [](auto& b) { set32(b, find_record(b, kStretch) + 60, 0x1000); },
                   "bits do not fit"},
        Corruption{"BitmapTallerThanItsBits",
                   [](auto& b) { set32(b, find_record(b, kStretch) + 80 + 8, 1000); }, "needed"},
        Corruption{"HeaderOffsetPastTheRecord", [](auto& b) { set32(b, find_record(b, kStretch) + 48, 0x7FFFFFFFu); },
                   "header does not fit"},
        Corruption{"GradientVerticesLie", [](auto& b) { set32(b, find_record(b, kGradient) + 24, 0x10000000u); },
                   "EMR_GRADIENTFILL"},
        Corruption{"GradientShapesLie", [](auto& b) { set32(b, find_record(b, kGradient) + 28, 0xFFFFFFFFu); },
                   "do not fit"},
        Corruption{"TextLongerThanTheRecord", [](auto& b) { set32(b, find_record(b, kText, kTextRecord) + 44, 0x40000000u); },
                   "EMR_EXTTEXTOUTW"},
        Corruption{"TextOffsetPastTheRecord", [](auto& b) { set32(b, find_record(b, kText, kTextRecord) + 48, 0xFFFFFFF0u); },
                   "do not fit"},
        Corruption{"PolygonPointsLie", [](auto& b) { set32(b, find_record(b, kPolygon) + 24, 0x20000000u); },
                   "EMR_POLYGON"},
        Corruption{"RegionLongerThanTheRecord", [](auto& b) { set32(b, find_record(b, kClipRgn) + 8, 0x100); },
                   "region data"},
        Corruption{"RegionRectanglesLie", [](auto& b) { set32(b, find_record(b, kClipRgn) + 16 + 8, 0x1000000u); },
                   "rectangles do not fit"},
        Corruption{"NoEndRecord",
                   [](auto& b) {
                       const std::size_t eof = find_record(b, kEof);
                       b.resize(eof);
                       // The header's byte count is brought down to the new length; otherwise the
                       // header check would refuse the file first and the missing end record would
                       // not be reached.
                       set32(b, 48, static_cast<std::uint32_t>(b.size()));
                   },
                   "without EMR_EOF"},
        Corruption{"CutInsideARecord",
                   [](auto& b) {
                       // Keeps 20 bytes of the gradient record while its size field still claims
                       // the full length.
                       b.resize(find_record(b, kGradient) + 20);
                       set32(b, 48, static_cast<std::uint32_t>(b.size()));
                   },
                   "runs past the end"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmfPlayer, DrawingBeforeABadRecordStaysAndTheErrorSaysWhere) {
    std::vector<std::uint8_t> bytes = sample();
    const std::size_t at = find_record(bytes, kStretch);
    // Makes the bitmap's bits claim 4096 bytes, more than the record holds.
    set32(bytes, at + 60, 0x1000);
    Bitmap b(40, 40);
    PixelTarget t(b);
    DeviceContext dc(t);
    const Status st = play_emf(bytes, dc);
    ASSERT_FALSE(st);
    // The position in the message is that of the damaged record's first byte, the same offset
    // find_record returned.
    EXPECT_NE(st.message().find("at byte " + std::to_string(at)), std::string::npos) << st.message();
    // Records are played as they are read, so an error does not undo what earlier ones drew.
    EXPECT_EQ(b.rgb(2, 2), (Rgb{255, 0, 0})) << "the fill before it was played";
    EXPECT_EQ(b.pixel(15, 15), kWhite) << "the bitmap was not";
}

TEST(EmfPlayer, UnknownRecordsAreSkipped) {
    std::vector<std::uint8_t> bytes = sample();
    // Turn the polygon into a record type the player does not know.
    set32(bytes, find_record(bytes, kPolygon), 0x7777);
    Bitmap b(40, 40);
    PixelTarget t(b);
    DeviceContext dc(t);
    const Status st = play_emf(bytes, dc);
    EXPECT_TRUE(st) << st.message();
    EXPECT_EQ(b.rgb(15, 15), (Rgb{0, 0, 255})) << "the records around it still play";
}

// A record of `type` with the given 32-bit fields after type and size.
std::vector<std::uint8_t> record(std::uint32_t type, const std::vector<std::uint32_t>& fields,
                                 const std::vector<std::uint8_t>& tail = {}) {
    std::vector<std::uint8_t> r;
    testing::put32(r, type);
    // The size covers type, size, fields and tail: 23 fields and no tail give 8 + 92 = 100. The
    // tail is not padded here, so its length should be a multiple of four.
    testing::put32(r, static_cast<std::uint32_t>(8 + fields.size() * 4 + tail.size()));
    for (std::uint32_t f : fields) testing::put32(r, f);
    r.insert(r.end(), tail.begin(), tail.end());
    return r;
}

// An empty recorded metafile with `extra` records put in before its EMR_EOF.
std::vector<std::uint8_t> with_records(const std::vector<std::vector<std::uint8_t>>& extra) {
    MetafileRecorder mf(ReferenceDevice::at_dpi({40, 40}, 96), {});
    std::vector<std::uint8_t> b = *mf.close();
    const std::size_t eof = find_record(b, kEof);
    std::vector<std::uint8_t> out(b.begin(), b.begin() + static_cast<long>(eof));
    for (const auto& r : extra) out.insert(out.end(), r.begin(), r.end());
    out.insert(out.end(), b.begin() + static_cast<long>(eof), b.end());
    // The header's byte count and its record count must both take in the inserted records, or the
    // header would no longer describe the file.
    set32(out, 48, static_cast<std::uint32_t>(out.size()));
    set32(out, 52, get32(out, 52) + static_cast<std::uint32_t>(extra.size()));
    return out;
}

TEST(EmfPlayer, BlockTransfersCopyTheirBitmapOrFill) {
    // BITBLT of a 2 x 1 bitmap (red, green; bottom-up 24 bits) to (4, 4), and a
    // BLACKNESS fill without a bitmap over (10, 10)-(14, 12).
    const std::vector<std::uint8_t> bmi = testing::packed_dib(2, 1, 24, {}, {});
    const std::vector<std::uint8_t> bits{0, 0, 255, 0, 255, 0, 0, 0};
    // The last four fields place the bitmap: its header at 100, right after the fixed part, 40
    // bytes long, and its bits at 140, 8 bytes long. Fields 4 to 7 are the destination and size,
    // followed by the raster operation; 0x3F800000 is 1.0 as a float, which makes the transform
    // the identity.
    std::vector<std::uint32_t> copy{0, 0, 0, 0, 4, 4, 2, 1, 0x00CC0020u, 0, 0, 0x3F800000u, 0, 0, 0x3F800000u, 0, 0,
                                    0, 0, 100, 40, 140, 8};
    std::vector<std::uint8_t> tail = bmi;
    tail.insert(tail.end(), bits.begin(), bits.end());
    // Zero offsets and lengths at the end mean that no bitmap is attached, so the operation alone
    // decides the colour.
    std::vector<std::uint32_t> fill{0, 0, 0, 0, 10, 10, 4, 2, 0x00000042u, 0, 0, 0x3F800000u, 0, 0, 0x3F800000u, 0, 0,
                                    0, 0, 0, 0, 0, 0};
    const auto bytes = with_records({record(76, copy, tail), record(76, fill)});
    Bitmap b(40, 40);
    PixelTarget t(b);
    DeviceContext dc(t);
    const Status st = play_emf(bytes, dc);
    ASSERT_TRUE(st) << st.message();
    EXPECT_EQ(b.rgb(4, 4), (Rgb{255, 0, 0}));
    EXPECT_EQ(b.rgb(5, 4), (Rgb{0, 255, 0}));
    EXPECT_EQ(b.rgb(10, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(b.rgb(13, 11), (Rgb{0, 0, 0}));
    EXPECT_EQ(b.pixel(14, 12), kWhite);
    // Two copied pixels plus 4 x 2 filled ones; a higher count would mean that something was drawn
    // outside the two rectangles.
    EXPECT_EQ(testing::ink_count(b, b.bounds()), 2 + 8);

    // The same copy whose bitmap lies past the record is refused.
    copy[21] = 0x10000;
    const Status bad = play_emf(with_records({record(76, copy, tail)}), dc);
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.message().find("EMR_BITBLT"), std::string::npos) << bad.message();
}

}  // namespace
}  // namespace host::draw

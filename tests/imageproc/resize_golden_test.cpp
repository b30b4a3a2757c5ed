// Fingerprints of the size conversion's whole output, recorded from the straightforward
// kernels: every method and source format over shrinking, enlarging, odd and windowed
// sizes, whole images and blocks with a carried row. Any change to a kernel that alters
// a single output byte, an OutputBytes count, a result code or a carried row shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/image_proc_param.h"
#include "common/resize_records.h"
#include "imageproc/operations.h"

namespace {

using namespace m3;
using Bytes = std::vector<std::uint8_t>;

// 64-bit FNV-1a.
class Fnv1a {
public:
    // The xor comes before the multiply, and the product wraps at 64 bits. Successive calls
    // continue one stream, so both the order of the add calls and the bytes matter to the result.
    void add(const std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * kPrime;
    }
    void add(const Bytes& b) { add(b.data(), b.size()); }
    // Splits the value low byte first by shifts, so the fingerprint is the same whatever the byte
    // order of the machine.
    void add(std::uint32_t v) {
        const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
        add(b, 4);
    }
    [[nodiscard]] std::uint64_t value() const { return hash_; }

private:
    static constexpr std::uint64_t kPrime = 0x100000001b3ull;
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Smooth fields with grain, integer-only so the bytes never depend on the platform.
// Channel 3 of a four-byte pixel is a coverage: opaque, clear and partial patches.
std::uint8_t photo_byte(std::uint32_t x, std::uint32_t y, std::uint32_t k, std::uint32_t& seed) {
    // The seed advances on every call, even for coverage bytes that ignore the grain. Adding,
    // dropping or reordering calls therefore changes all later bytes and with them the recorded
    // fingerprints.
    seed = seed * 1664525u + 1013904223u;
    // The top three bits give 0..7, so the grain runs from -4 to 3.
    const int grain = int(seed >> 29) - 4;
    if (k == 3) {
        // Tiles of 5 by 3 pixels step through the three kinds diagonally. In row 0, pixels 0..4
        // are opaque, 5..9 clear and 10..14 partial, pixel 10 getting 130.
        const std::uint32_t patch = (x / 5 + y / 3) % 3;
        return patch == 0 ? 255 : patch == 1 ? 0 : std::uint8_t(x * 13 + y * 7);
    }
    // For k = 0 and y = 0, x = 50 gives wave 150 and the byte 150, while x = 100 gives wave 300
    // and 511 - 300 = 211. Channel 3 has already returned, so 5 - k stays positive.
    const std::uint32_t wave = (x * (3 + k) + y * (5 - k) + 40 * k) % 512;  // a triangle wave 0..255
    const int smooth = int(wave < 256 ? wave : 511 - wave);
    // Without the clamp, 0 with a grain of -4 would wrap to 252 and put specks into the dark
    // areas.
    return std::uint8_t(std::clamp(smooth + grain, 0, 255));
}

// Pairs a source format with a target format and derives the row sizes in bytes; the buffers and
// the row pointers in run rest on these sizes.
struct Layout {
    std::uint8_t source_format, target_format;
    std::uint32_t source_row_bytes(std::uint32_t row_length) const {
        switch (source_format) {
            case kFormatGray8: case kFormatGray8b: return row_length;
            // Two pixels share four bytes, and an odd length is rounded up to a full pair: 39
            // pixels take 80 bytes.
            case kFormatYcc422: return (row_length + 1) / 2 * 4;
            case kFormatBlend: return row_length * 4;
            // Packed and planar colour both come to three bytes a pixel; for the planar formats
            // that is three planes of row_length bytes within each row.
            default: return row_length * 3;
        }
    }
    // Sized from the width without the row padding, since the carried row is given the image width
    // and not the row length.
    std::uint32_t carry_bytes(std::uint32_t width) const { return source_row_bytes(width); }
    std::uint32_t out_row_bytes(std::uint32_t out_row_length) const {
        switch (target_format) {
            case kFormatGray8: case kFormatGray8b: return out_row_length;
            case kFormatYcc422: return (out_row_length + 1) / 2 * 4;
            default: return out_row_length * 3;
        }
    }
};

// Fills the padding pixels of each row too, so that a kernel reading beyond the image width picks
// up plausible picture data. The bytes depend on the memory layout alone: RGB and BGR sources are
// identical, as are the two gray ones.
Bytes photo_rows(const Layout& l, std::uint32_t row_length, std::uint32_t rows, std::uint32_t seed) {
    const std::uint32_t row_bytes = l.source_row_bytes(row_length);
    const bool planar = l.source_format == kFormatGray8b || l.source_format == kFormatRgbPlanar ||
                        l.source_format == kFormatBgrPlanar;
    const std::uint32_t pixel_bytes = l.source_format == kFormatBlend ? 4 : planar ? 1 : l.source_format == kFormatGray8 ? 1 : 3;
    Bytes v(std::size_t{row_bytes} * rows);
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t i = 0; i < row_bytes; ++i) {
            std::uint32_t x, k;
            if (l.source_format == kFormatYcc422) {
                // The four bytes of a pair map to (x, k) = (0, 0), (0, 1), (1, 0), (1, 2): luma at
                // every even byte, the two chroma channels taking turns at the odd ones.
                x = i / 2, k = (i & 1) ? 1 + (i / 2 & 1) : 0;  // Y, then Cb or Cr
            } else if (planar) {
                // The planes of one row lie one after another, so the quotient is the plane and
                // the remainder the column.
                x = i % row_length, k = i / row_length;
            } else {
                x = i / pixel_bytes, k = i % pixel_bytes;
            }
            v[std::size_t{y} * row_bytes + i] = photo_byte(x, y, k, seed);
        }
    }
    return v;
}

struct Geometry {
    const char* name;
    std::uint32_t sw, sh, tw, th;
    std::uint32_t block_rows;  // source rows a block; 0: the whole image at once
    std::uint32_t start_x, span_x, start_y, span_y;  // a window of the target; span 0: the whole target
    bool in_place;             // the output overwrites the source buffer (enlarging)
};

// Runs the conversion block by block and fingerprints everything it hands back.
std::uint64_t run(const Geometry& g, const Layout& l) {
    // Padding of 2 and 3 pixels makes the row lengths differ from the widths and, at equal widths,
    // from each other, so mixing them up shifts the output rows.
    const std::uint32_t row_length = g.sw + 2, out_row_length = g.tw + 3;
    const std::uint32_t in_row_bytes = l.source_row_bytes(row_length);
    const std::uint32_t out_row_bytes = l.out_row_bytes(out_row_length);
    const Bytes source = photo_rows(l, row_length, g.sh, 11);
    // Allocated once for all blocks, because a row saved by one call is needed by the next. The
    // fixed fill keeps bytes that are never written the same in every run.
    Bytes carry(l.carry_bytes(g.sw), 0x5A);
    const std::uint32_t block_rows = g.block_rows == 0 ? g.sh : g.block_rows;

    ResizeSource s{};
    s.CarryLine = carry.data();
    s.RowLength = row_length;
    s.Width = g.sw;
    s.TotalRows = g.sh;
    s.Format = l.source_format;
    ResizeTarget t{};
    t.OutRowLength = out_row_length;
    t.Width = g.tw;
    t.Height = g.th;
    t.Format = l.target_format;

    Fnv1a h;
    std::uint32_t seed = 99;
    // The last block may be short: 23 rows in blocks of 7 start at 0, 7, 14 and 21, and the last
    // has 2 rows.
    for (std::uint32_t first = 0, block = 0; first < g.sh; first += block_rows, ++block) {
        s.FirstRow = first;
        s.RowCount = std::min(block_rows, g.sh - first);
        s.Flags = first == 0 ? kFirstBlock : 0;
        // Planning must come before the conversion of each block, as the BlockRows it leaves in t
        // sizes the output buffer below. The result code is hashed rather than asserted, so a
        // changed code shows up as a different fingerprint.
        h.add(static_cast<std::uint32_t>(imageproc::plan_resize(s, t)));
        h.add(t.BlockRows);
        h.add(t.OutputBytes);
        // The window is set once, between the first plan and the first conversion, in the t that
        // serves all blocks. In copy_blocks_window it selects 31 columns from column 2 and 15 rows
        // from row 3.
        if (first == 0 && g.span_x != 0) {
            t.StartX = g.start_x, t.SpanX = g.span_x, t.StartY = g.start_y, t.SpanY = g.span_y;
        }
        // The target already holds a picture (the blend reads it); unwritten bytes keep it.
        const std::size_t out_size = std::size_t{std::max(t.BlockRows, 1u)} * out_row_bytes;
        // A block may complete no target row, so at least one row is allocated. In place, the
        // buffer must also be large enough for the source it starts out with.
        Bytes out(std::max(out_size, g.in_place ? source.size() : 0));
        // The seed runs on from block to block, giving each one a different background.
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = photo_byte(std::uint32_t(i % 97), std::uint32_t(i / 97), 0, seed);
        if (g.in_place) {
            // Copies the complete source and starts Rows at its beginning, with no offset for the
            // block. An in-place case therefore needs block_rows = 0, as bilinear_enlarge_in_place
            // has.
            std::memcpy(out.data(), source.data(), source.size());
            s.Rows = out.data();
        } else {
            s.Rows = source.data() + std::size_t{first} * in_row_bytes;
        }
        t.Output = out.data();
        h.add(static_cast<std::uint32_t>(imageproc::resize(s, t)));
        // Hashed a second time, since the conversion may report another count than the plan did.
        h.add(t.OutputBytes);
        // Cuts off space added just to hold the source, so the fingerprint covers target rows
        // alone. Padding and pixels outside the window stay in, which exposes stray writes there.
        out.resize(out_size);
        h.add(out);
        // Hashing the carried row after each block catches a wrong carry even where the output
        // does not reveal it.
        h.add(carry);
    }
    return h.value();
}

// The order fixes the columns of the expected values, so a new or moved entry needs the same
// change in every case. Source and target formats match except for the last pair, which blends
// onto a 4:2:2 picture.
constexpr Layout kLayouts[] = {
    {kFormatGray8, kFormatGray8},   {kFormatGray8b, kFormatGray8b},     {kFormatRgb, kFormatRgb},
    {kFormatBgr, kFormatBgr},       {kFormatRgbPlanar, kFormatRgbPlanar}, {kFormatBgrPlanar, kFormatBgrPlanar},
    {kFormatYcc422, kFormatYcc422}, {kFormatBlend, kFormatYcc422},
};
constexpr std::size_t kLayoutCount = std::size(kLayouts);

// Formats are not hashed themselves, so layouts with the same source bytes and equivalent
// arithmetic share a value: columns 0 and 1, 2 and 3, and 4 and 5 agree in every case.
struct GoldenCase {
    Geometry g;
    std::uint64_t expected[kLayoutCount];  // by kLayouts
};

// clang-format off
const GoldenCase kCases[] = {
    {{"copy_odd", 37, 23, 37, 23, 0, 0, 0, 0, 0, false},
     {0xac1b909da3176757ull, 0xac1b909da3176757ull, 0x1e0c2607b83a829eull, 0x1e0c2607b83a829eull,
      0x2cdf5f3697874d33ull, 0x2cdf5f3697874d33ull, 0x09a96ee094bf1a36ull, 0x6e008e05497e9768ull}},
    {{"copy_blocks_window", 37, 23, 37, 23, 7, 2, 31, 3, 15, false},
     {0xd4f9ec38ff1fa808ull, 0xd4f9ec38ff1fa808ull, 0x671c18cf865bea05ull, 0x671c18cf865bea05ull,
      0x056114e87a4f36fcull, 0x056114e87a4f36fcull, 0x2bce9febb57153e5ull, 0x00efe569391dd027ull}},
    {{"bilinear_shrink", 101, 67, 61, 40, 0, 0, 0, 0, 0, false},
     {0xc2f1503b129044f4ull, 0xc2f1503b129044f4ull, 0xc5deb49864dbbec3ull, 0xc5deb49864dbbec3ull,
      0xda93a44d7cc8a13bull, 0xda93a44d7cc8a13bull, 0x0a2f1a60db51236cull, 0x7456885a1c811f65ull}},
    {{"bilinear_shrink_blocks_window", 101, 67, 61, 40, 9, 4, 51, 5, 30, false},
     {0x79ba057a7e28ba4dull, 0x79ba057a7e28ba4dull, 0x13311ab6ded62a97ull, 0x13311ab6ded62a97ull,
      0xc23d3c8be01ac41full, 0xc23d3c8be01ac41full, 0xe07a7f121bcf63d7ull, 0xfc290e21028698f6ull}},
    {{"bilinear_enlarge_blocks", 37, 23, 83, 51, 5, 0, 0, 0, 0, false},
     {0x23044a29df3dbfb8ull, 0x23044a29df3dbfb8ull, 0x106cd066e406e056ull, 0x106cd066e406e056ull,
      0x9102f138d0b2f085ull, 0x9102f138d0b2f085ull, 0xb4dd8d8cefa9ee46ull, 0x524cf49b60610e66ull}},
    {{"bilinear_enlarge_in_place", 37, 23, 83, 51, 0, 0, 0, 0, 0, true},
     {0x3f10f34b172b45b3ull, 0x3f10f34b172b45b3ull, 0x86289ff99f3a4c82ull, 0x86289ff99f3a4c82ull,
      0x57951586cc2cb9bdull, 0x57951586cc2cb9bdull, 0xfb7c35f8f4727c56ull, 0x49d4d5a7fc46119eull}},
    {{"bilinear_wide_to_tall_blocks", 150, 9, 41, 30, 4, 0, 0, 0, 0, false},
     {0x8e7bbb187b658d4full, 0x8e7bbb187b658d4full, 0x0bb826fad8916d6full, 0x0bb826fad8916d6full,
      0x5eca96da95b918cfull, 0x5eca96da95b918cfull, 0xd68fedad57141e3cull, 0x4b176ece31fb1ebfull}},
    {{"bilinear_tall_to_wide", 9, 150, 30, 41, 0, 6, 23, 0, 41, false},
     {0x7e357d60a5573831ull, 0x7e357d60a5573831ull, 0xdb53b89cbebd9faaull, 0xdb53b89cbebd9faaull,
      0x27ce9cf6a6ca2046ull, 0x27ce9cf6a6ca2046ull, 0xeded226bd44dc243ull, 0xfb4fd874431fbef8ull}},
    {{"box_shrink", 101, 67, 23, 15, 0, 0, 0, 0, 0, false},
     {0x1fe3057e31588879ull, 0x1fe3057e31588879ull, 0x2dc04d2730394861ull, 0x2dc04d2730394861ull,
      0xba79e90fc76d3a01ull, 0xba79e90fc76d3a01ull, 0xb68c440b6ddf7847ull, 0xa380d38344ded387ull}},
    {{"box_blocks_window", 250, 131, 47, 29, 17, 6, 37, 2, 25, false},
     {0x6eca74e072246690ull, 0x6eca74e072246690ull, 0x49cd01f52964c472ull, 0x49cd01f52964c472ull,
      0xd48a7483acb34a8bull, 0xd48a7483acb34a8bull, 0xb9dac437356358c9ull, 0x2b4fa8d6d6a113f4ull}},
    {{"box_near_half_blocks", 203, 97, 71, 40, 13, 0, 0, 0, 0, false},
     {0x1297b18ad4096636ull, 0x1297b18ad4096636ull, 0x814c106db35037ebull, 0x814c106db35037ebull,
      0xadeb8f68a03b3005ull, 0xadeb8f68a03b3005ull, 0x4190f1a53d83e750ull, 0x487b2060520ca29dull}},
    {{"box_third_window", 190, 91, 61, 29, 0, 4, 53, 3, 20, false},
     {0xb34118b72189852eull, 0xb34118b72189852eull, 0x4669f41209232867ull, 0x4669f41209232867ull,
      0xc05fce6bea0f1751ull, 0xc05fce6bea0f1751ull, 0x0d8c3dbcabcee464ull, 0x081a7b0b6106628bull}},
    {{"box_wide_row", 700, 60, 233, 25, 11, 0, 0, 0, 0, false},
     {0x6b31ebb8398102b2ull, 0x6b31ebb8398102b2ull, 0x25b1b87a28f00a1eull, 0x25b1b87a28f00a1eull,
      0x07c1f97f0478faa6ull, 0x07c1f97f0478faa6ull, 0x495f5b14fefc6b6eull, 0xd250f51f81012278ull}},
    {{"box_tall_ranges_blocks", 120, 600, 37, 2, 150, 0, 0, 0, 0, false},
     {0xdeee4d02d1b1889aull, 0xdeee4d02d1b1889aull, 0x26d481e2892afa9aull, 0x26d481e2892afa9aull,
      0x7fff17eb879cd1f8ull, 0x7fff17eb879cd1f8ull, 0x2123f8c0d969d322ull, 0xe20e3e1a957d3548ull}},
    {{"box_large_counts_blocks", 2000, 300, 13, 10, 64, 0, 0, 0, 0, false},
     {0xaf58453402b3f51aull, 0xaf58453402b3f51aull, 0xc5b09010ca7167e4ull, 0xc5b09010ca7167e4ull,
      0x3be8eb1dbd6445c0ull, 0x3be8eb1dbd6445c0ull, 0x43af9d6ace1238f2ull, 0xbfa9e240f723e6bfull}},
};
// clang-format on

class ResizeGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ResizeGoldenTest, OutputMatchesTheRecordedFingerprint) {
    const GoldenCase& c = GetParam();
    for (std::size_t i = 0; i < kLayoutCount; ++i) {
        const std::uint64_t got = run(c.g, kLayouts[i]);
        char hex[32];
        // Prints the fingerprint in the form of the table's literals. It takes 21 characters and
        // the terminator, which fits the 32 bytes.
        std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(got));
        // A non-fatal check, so one run reports the mismatches of all layouts.
        EXPECT_EQ(got, c.expected[i]) << c.g.name << " format 0x" << std::hex << int(kLayouts[i].source_format)
                                      << ": " << hex;
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ResizeGoldenTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.g.name); });

}  // namespace

/*
 * Checks the pieces that surround a page's image data (the TIFF header, the job language block and
 * the page end) against bytes written out by hand. Each TIFF test starts from the postcard page,
 * changes the fields it is about and calls page_tiff; expected_tiff then builds the whole header
 * to compare with, unless one entry or a refusal is all that matters. page_tiff can refuse a page,
 * so its result is asserted before it is read. The offsets noted beside the writes count from the
 * start of the piece.
 */
#include "cmdlib/page_stream.h"

#include <gtest/gtest.h>

#include "stream_fixtures.h"

namespace {

using m3test::ByteWriter;
using m3test::Bytes;
using m3test::same_bytes;

// TIFF field types: a SHORT takes 2 bytes, a LONG 4 and a RATIONAL 8. Values of up to 4 bytes in
// total sit in the entry itself; for longer ones the entry holds their offset.
constexpr std::uint16_t SHORT = 3, LONG = 4, RATIONAL = 5;
// Nine bytes with the escape character, which is the step from 12 to 21 and from 49 to 58 in the
// page end below.
constexpr std::string_view kUel = "\x1b%-12345X";

// The TIFF header of a W x H page, every field at its offset.
Bytes expected_tiff(std::uint32_t w, std::uint32_t h, std::uint16_t dpi, std::uint16_t copies,
                    std::uint16_t paper_code, std::uint16_t frame_code) {
    ByteWriter t;
    t.text("II").u16(42).u32(8);                   //   0 byte order, magic, first directory
    // Entries start at 10 and take 12 bytes each, so 17 of them end at 10 + 17 * 12 = 214. One
    // entry more would move everything behind it, and the offsets stored in entries would have to
    // follow.
    t.u16(17);                                     //   8 entries
    t.entry(256, LONG, 1, w);                      //  10 ImageWidth
    t.entry(257, LONG, 1, h);                      //  22 ImageLength
    // Three SHORTs need 6 bytes, too many for the entry, so it points to 218.
    t.entry(258, SHORT, 3, 218);                   //  34 BitsPerSample -> 218
    t.entry(259, SHORT, 1, 1);                     //  46 Compression: none
    t.entry(262, SHORT, 1, 6);                     //  58 PhotometricInterpretation: YCbCr
    t.entry(274, SHORT, 1, 1);                     //  70 Orientation
    t.entry(277, SHORT, 1, 3);                     //  82 SamplesPerPixel
    t.entry(284, SHORT, 1, 65501);                 //  94 PlanarConfiguration
    // Two SHORTs just fill the value field. In little-endian order the first is the low half, so 2
    // | (1 << 16) is stored as 02 00 01 00.
    t.entry(530, SHORT, 2, 2 | (1u << 16));        // 106 YCbCrSubSampling 2, 1
    t.entry(531, SHORT, 1, 2);                     // 118 YCbCrPositioning
    t.entry(282, RATIONAL, 1, 224);                // 130 XResolution -> 224
    t.entry(283, RATIONAL, 1, 232);                // 142 YResolution -> 232
    t.entry(296, SHORT, 1, 2);                     // 154 ResolutionUnit: inch
    // The image data starts right behind the header, at 338 + 4 = 342.
    t.entry(273, SHORT, 1, 342);                   // 166 StripOffsets
    t.entry(278, SHORT, 1, h);                     // 178 RowsPerStrip
    // Two bytes per pixel, with an odd width rounded up to a whole pair: 1181 x 1748 gives 1182 *
    // 1748 * 2 = 4132272.
    t.entry(279, LONG, 1, (w + (w & 1)) * h * 2);  // 190 StripByteCounts: rows of whole pixel pairs
    t.entry(65000, LONG, 1, 240);                  // 202 private directory
    t.u32(0);                                      // 214 no next directory
    t.u16(8).u16(8).u16(8);                        // 218 BitsPerSample values
    t.u32(dpi).u32(1);                             // 224 XResolution
    t.u32(dpi).u32(1);                             // 232 YResolution
    // Eight entries from 242 on end at 242 + 8 * 12 = 338.
    t.u16(8);                                      // 240 private entries
    t.entry(65001, SHORT, 1, copies);              // 242 copies
    t.entry(65002, SHORT, 1, paper_code);          // 254 output paper
    t.entry(65003, SHORT, 1, 1);                   // 266
    t.entry(65010, SHORT, 1, frame_code);          // 278 frame
    t.entry(65200, SHORT, 1, 0);                   // 290
    t.entry(65201, SHORT, 1, 0);                   // 302
    // Width and height are stored as SHORTs here, so neither side can exceed 65535.
    t.entry(65202, SHORT, 1, w);                   // 314 width
    t.entry(65203, SHORT, 1, h);                   // 326 height
    t.u32(0);                                      // 338 no next directory
    return t.bytes;                                // 342
}

TEST(PageTiff, PostcardHeaderByteForByte) {
    const auto tiff = m3::cmd::page_tiff(m3test::postcard_page());
    ASSERT_TRUE(tiff);
    EXPECT_TRUE(same_bytes(*tiff, expected_tiff(1181, 1748, 300, 1, 7, 1)));
    EXPECT_EQ(tiff->size(), m3::cmd::kPageTiffSize);
}

TEST(PageTiff, ResolutionTakesTheLow16BitsAndCopiesAreNotClamped) {
    auto page = m3test::postcard_page();
    // Both values keep 600 in their low 16 bits but differ above them, so the header must come out
    // as for plain 600 dpi.
    page.XResolution = 0x10000 + 600;
    page.YResolution = 0x20000 + 600;
    page.Copies = 1500;
    const auto tiff = m3::cmd::page_tiff(page);
    ASSERT_TRUE(tiff);
    EXPECT_TRUE(same_bytes(*tiff, expected_tiff(1181, 1748, 600, 1500, 7, 1)));
}

TEST(PageTiff, NegativeCopiesStayInTheLowHalfOfTheValueField) {
    auto page = m3test::postcard_page();
    page.Copies = -2;
    const auto tiff = m3::cmd::page_tiff(page);
    ASSERT_TRUE(tiff);
    // 240 is where the private directory starts. As 16 bits -2 is 0xFFFE; sign extension to the
    // full field would give 0xFFFFFFFE instead.
    EXPECT_EQ(m3test::entry_value(*tiff, 240, 65001), 0xFFFEu);
}

TEST(PageTiff, SizesThatCannotBeDescribedAreRefused) {
    // The other side is small in each pair, so the refusal comes from the side itself and not from
    // the byte count: 65536 x 10 would need just 1310720 bytes.
    const m3::SizePair bad_sizes[] = {{-1, 100}, {100, -1}, {65536, 10}, {10, 65536}};
    for (const auto size : bad_sizes) {
        auto page = m3test::postcard_page();
        page.ImageSize = size;
        EXPECT_FALSE(m3::cmd::page_tiff(page)) << size.Width << " x " << size.Height;
    }
    auto page = m3test::postcard_page();
    // Each side fits 16 bits by itself, but 65536 * 65535 * 2 = 8589803520 is beyond the 32-bit
    // limit of 4294967295.
    page.ImageSize = {65535, 65535};  // 8 GiB of image data does not fit StripByteCounts
    EXPECT_FALSE(m3::cmd::page_tiff(page));
    page.ImageSize = {0, 0};  // a page header before any page
    EXPECT_TRUE(m3::cmd::page_tiff(page));
}

TEST(PageJobLanguage, PostcardBlockLineByLine) {
    // The comparison covers the order of the lines, the space before each line end and the CR LF
    // pairs.
    const Bytes expected = ByteWriter{}
                               .text(kUel)
                               .text("@VTL COMMENT ******** JOB START ******** \r\n")
                               .text("@VTL JOB NAME = PC_PRINT_JOB \r\n")
                               .text("@VTL SET COPIES = 1 \r\n")
                               .text("@VTL SET PAPER = POSTCARD \r\n")
                               .text("@VTL SET ORIENTATION = PORTRAIT \r\n")
                               .text("@VTL SET MEDIATYPE = PHOTO \r\n")
                               .text("@VTL SET PRINTQUALITY = HIGH \r\n")
                               .text("@VTL SET RENDERMODE = COLOR \r\n")
                               .text("@VTL SET NUP = 0 \r\n")
                               .text("@VTL SET BORDERLESS = ON \r\n")
                               .text("@VTL ENTER LANGUAGE = RVX \r\n")
                               .bytes;
    EXPECT_TRUE(same_bytes(m3::cmd::page_job_language(m3test::postcard_record()), expected));
}

TEST(PageEnd, ByteForByte) {
    // The offsets add up as 8 + 4 = 12, + 9 = 21, + 28 = 49, + 9 = 58. The count is a binary
    // 32-bit field, so the size does not depend on its value, which the call with 0 below
    // confirms.
    const Bytes expected = ByteWriter{}
                               .text("PAGE END")                          //  0 marker, no zero
                               .u32(3000000)                              //  8 converted bytes
                               .text(kUel)                                // 12
                               .text("@VTL EOJ NAME = JOB\x81\x40NAME \r\n")  // 21 full-width space
                               .text(kUel)                                // 49
                               .bytes;                                    // 58
    EXPECT_TRUE(same_bytes(m3::cmd::page_end(3000000), expected));
    EXPECT_EQ(m3::cmd::page_end(0).size(), m3::cmd::kPageEndSize);
}

}  // namespace

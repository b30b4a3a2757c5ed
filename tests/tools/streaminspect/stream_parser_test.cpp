// The stream parser over streams made by the command library's writers: a sound page
// is accepted as it is, and each way of breaking one field is reported at its offset.
#include "stream_parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "stream_builder.h"
#include "stream_listing.h"

namespace {

using m3::stream::Diagnostic;
using m3::stream::DirectoryRole;
using m3::stream::LineKind;
using m3::stream::Severity;
using m3::stream::Stream;
using m3test::BuiltStream;
using m3test::Bytes;
using m3test::PageLayout;

// Whether the stream reports a fault containing `text` at `offset`; the failure lists
// every diagnostic found.
::testing::AssertionResult has_fault(const Stream& s, std::size_t offset, std::string_view text) {
    // One diagnostic must match in severity, offset and text together. A note with the right
    // words, or a fault at another offset, does not count.
    for (const Diagnostic& d : s.diagnostics) {
        if (d.severity == Severity::Fault && d.offset == offset && d.message.find(text) != std::string::npos) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "no fault \"" << text << "\" at offset " << offset << "; found:\n"
                                         << m3::stream::list_diagnostics(s);
}


// Removes the first occurrence only and returns where it began, which is now the offset of
// whatever followed it. Throwing on absent text keeps a case from going on with an unbroken
// stream.
std::size_t erase_text(Bytes& b, std::string_view text) {
    const std::size_t at = m3test::find_text(b, text);
    if (at == SIZE_MAX) throw std::invalid_argument("no such text in the stream");
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + text.size()));
    return at;
}

TEST(StreamParserTest, SoundPageIsReadWholeWithoutDiagnostics) {
    const BuiltStream built = m3test::one_page_stream(6, 4);
    const PageLayout& layout = built.pages[0];
    const Stream s = m3::stream::parse_stream(built.bytes);

    EXPECT_TRUE(s.ok()) << m3::stream::list_diagnostics(s);
    EXPECT_TRUE(s.diagnostics.empty()) << m3::stream::list_diagnostics(s);
    ASSERT_EQ(s.pages.size(), 1u);
    const auto& page = s.pages[0];
    EXPECT_EQ(page.offset, 0u);
    EXPECT_EQ(page.end, built.bytes.size());
    // The exit sequence is 9 bytes long. One opens the page, one follows the 8 letters of "PAGE
    // END" and its 4-byte count, hence + 12, and one closes the stream.
    EXPECT_EQ(page.uels, (std::vector<std::size_t>{0, layout.page_end + 12, built.bytes.size() - 9}));

    ASSERT_EQ(page.header_lines.size(), 11u);
    EXPECT_EQ(page.header_lines[0].kind, LineKind::Comment);
    EXPECT_EQ(page.header_lines[0].value, "******** JOB START ********");
    EXPECT_EQ(page.header_lines[1].kind, LineKind::JobName);
    EXPECT_EQ(page.header_lines[2].key, "COPIES");
    EXPECT_EQ(page.header_lines[2].value, "1");
    EXPECT_EQ(page.header_lines[3].value, "POSTCARD");
    EXPECT_EQ(page.header_lines[10].kind, LineKind::EnterLanguage);
    EXPECT_EQ(page.language, "RVX");

    ASSERT_TRUE(page.tiff.has_value());
    EXPECT_EQ(page.tiff->offset, layout.tiff);
    // The 8-byte header is followed by a directory of 2 + 17 * 12 + 4 = 210 bytes, up to 218.
    // Values too long for their entries fill the space to 240, where the private directory takes 2
    // + 8 * 12 + 4 = 102 bytes and ends at 342.
    EXPECT_EQ(page.tiff->length, 342u);
    ASSERT_EQ(page.tiff->directories.size(), 2u);
    EXPECT_EQ(page.tiff->directories[0].role, DirectoryRole::First);
    EXPECT_EQ(page.tiff->directories[0].entries.size(), 17u);
    EXPECT_EQ(page.tiff->directories[1].role, DirectoryRole::Private);
    // Directory offsets are reported from the start of the stream, while strip_offset below stays
    // as the file gives it, counted from the TIFF header.
    EXPECT_EQ(page.tiff->directories[1].offset, layout.tiff + 240);
    EXPECT_EQ(page.tiff->directories[1].entries.size(), 8u);
    EXPECT_EQ(page.tiff->width, 6u);
    EXPECT_EQ(page.tiff->height, 4u);
    EXPECT_EQ(page.tiff->strip_offset, 342u);
    EXPECT_EQ(page.tiff->strip_byte_count, 48u);
    // Three SHORT values need 6 bytes and an entry has room for 4, so this checks values read
    // through an offset.
    const auto& bits = page.tiff->directories[0].entries[2];
    EXPECT_EQ(bits.tag, 258);
    EXPECT_EQ(bits.values, (std::vector<std::uint32_t>{8, 8, 8}));
    // A rational is kept as its two numbers, numerator first, not divided out.
    const auto& xres = page.tiff->directories[0].entries[10];
    EXPECT_EQ(xres.values, (std::vector<std::uint32_t>{300, 1}));

    EXPECT_EQ(page.image_offset, layout.image);
    EXPECT_EQ(page.image_length, 48u);
    ASSERT_TRUE(page.page_end.has_value());
    EXPECT_EQ(page.page_end->offset, layout.page_end);
    EXPECT_EQ(page.page_end->count, 48u);
    ASSERT_EQ(page.end_lines.size(), 1u);
    EXPECT_EQ(page.end_lines[0].kind, LineKind::EndOfJobName);
    EXPECT_EQ(page.end_lines[0].value, "JOB\x81\x40NAME");
}

// One broken field: how to break it (returning the offset where the fault must be
// reported) and what the fault says.
struct BreakCase {
    const char* name;
    // The layout describes the stream before the break and is not updated. A function that inserts
    // or removes bytes must return the offset as it stands in the changed stream.
    std::function<std::size_t(Bytes&, const PageLayout&)> breaks;
    const char* fault;
};

// The test library finds this by argument type, so it has to stay in the namespace of BreakCase.
// Failures then show the case's name and not the raw bytes of the struct.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class BrokenFieldTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BrokenFieldTest, IsReportedAtItsOffset) {
    // Each case builds its own stream, so one break cannot leak into the next.
    BuiltStream built = m3test::one_page_stream(6, 4);
    const std::size_t offset = GetParam().breaks(built.bytes, built.pages[0]);
    const Stream s = m3::stream::parse_stream(built.bytes);
    EXPECT_FALSE(s.ok());
    // Only the named fault is required. One broken field may lead to further faults, which are not
    // counted here.
    EXPECT_TRUE(has_fault(s, offset, GetParam().fault));
    // An offset equal to the size is allowed, because something missing at the end is reported one
    // past the last byte.
    for (const Diagnostic& d : s.diagnostics) {
        EXPECT_LE(d.offset, built.bytes.size()) << d.message;
    }
}

using m3test::put16;
using m3test::put32;

// Entry i of the first directory starts at TIFF offset 10 + 12 * i, and of the private one at 242
// + 12 * i. Inside an entry the tag is at + 0, the type at + 2, the count at + 4 and the value or
// its offset at + 8. Compression is entry 3: it starts at 46, with its type at 48, count at 50 and
// value at 54. Faults in an entry are reported at its start, not at the changed field. A change in
// the header's layout would move all these numbers.
const BreakCase kBreakCases[] = {
    {"UelMissing", [](Bytes& b, const PageLayout&) { b.erase(b.begin(), b.begin() + 9); return std::size_t{0}; },
     "missing universal exit sequence"},
    {"UnknownSetting",
     [](Bytes& b, const PageLayout&) {
         // The offset is taken before the replacement, since the searched text is gone afterwards.
         const std::size_t at = m3test::find_text(b, "@VTL SET NUP");
         m3test::replace_text(b, "@VTL SET NUP = 0 \r\n", "@VTL SET FOO = 0 \r\n");
         return at;
     },
     "unknown setting \"FOO\""},
    {"UnknownCommand",
     [](Bytes& b, const PageLayout&) {
         // The new word is longer, which moves everything after it but not the start of this line,
         // where the fault is reported.
         const std::size_t at = m3test::find_text(b, "@VTL JOB NAME");
         m3test::replace_text(b, "@VTL JOB NAME = ", "@VTL JOB TITLE = ");
         return at;
     },
     "unknown job-language line \"@VTL JOB TITLE = PC_PRINT_JOB \""},
    {"LineWithoutBlankBeforeItsEnd",
     [](Bytes& b, const PageLayout&) {
         // Only the blank before CR and LF is dropped. The fault names the start of the line, not
         // the place of the lost blank.
         const std::size_t at = m3test::find_text(b, "@VTL SET COPIES");
         m3test::replace_text(b, "COPIES = 1 \r\n", "COPIES = 1\r\n");
         return at;
     },
     "does not end in a blank, CR and LF"},
    {"CopiesOutOfRange",
     [](Bytes& b, const PageLayout&) {
         // 1000 is the first value above the allowed range of 1 to 999.
         const std::size_t at = m3test::find_text(b, "@VTL SET COPIES");
         m3test::replace_text(b, "COPIES = 1 ", "COPIES = 1000 ");
         return at;
     },
     "setting COPIES has the value \"1000\"; expected a number from 1 to 999"},
    {"UnknownPaperName",
     [](Bytes& b, const PageLayout&) {
         const std::size_t at = m3test::find_text(b, "@VTL SET PAPER");
         // The first "POSTCARD" in the stream is the value on the PAPER line, so the edit lands in
         // that line. The length stays the same and no later offset moves.
         m3test::replace_text(b, "POSTCARD", "POSTCARX");
         return at;
     },
     "setting PAPER has the value \"POSTCARX\""},
    {"LanguageSwitchMissing",
     [](Bytes& b, const PageLayout&) { return erase_text(b, "@VTL ENTER LANGUAGE = RVX \r\n"); },
     "missing language switch"},
    {"OtherPageLanguage",
     [](Bytes& b, const PageLayout&) {
         const std::size_t at = m3test::find_text(b, "@VTL ENTER LANGUAGE");
         m3test::replace_text(b, "= RVX", "= RVY");
         return at;
     },
     "unknown page language \"RVY\""},
    {"SettingMissing",
     [](Bytes& b, const PageLayout& p) {
         const std::string_view line = "@VTL SET BORDERLESS = ON \r\n";
         erase_text(b, line);
         // A setting that never came has no place of its own, so the fault is reported where the
         // header lines end. That is the TIFF's old offset less the erased line.
         return p.tiff - line.size();
     },
     "no \"@VTL SET BORDERLESS = ...\" line"},
    {"SettingTwice",
     [](Bytes& b, const PageLayout&) {
         // The fault belongs to the repeated line, not to the first COPIES. The line that is
         // overwritten comes later in the header, so its offset is the one expected.
         const std::size_t at = m3test::find_text(b, "@VTL SET NUP");
         m3test::replace_text(b, "@VTL SET NUP = 0 \r\n", "@VTL SET COPIES = 2 \r\n");
         return at;
     },
     "the setting COPIES is sent twice"},
    {"EndOfJobInsideHeader",
     [](Bytes& b, const PageLayout&) {
         const std::size_t at = m3test::find_text(b, "@VTL JOB NAME");
         // The extra line goes in front of the job name, so it starts at the offset where the job
         // name line was.
         m3test::replace_text(b, "@VTL JOB NAME = PC_PRINT_JOB \r\n", "@VTL EOJ \r\n@VTL JOB NAME = PC_PRINT_JOB \r\n");
         return at;
     },
     "end-of-job line \"@VTL EOJ \" inside the page header"},
    {"BigEndianTiff", [](Bytes& b, const PageLayout& p) { b[p.tiff] = b[p.tiff + 1] = 'M'; return p.tiff; },
     "big-endian"},
    {"BadTiffMagic", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 2, 43); return p.tiff + 2; },
     "bad TIFF magic 43, expected 42"},
    {"FirstDirectoryOutOfRange", [](Bytes& b, const PageLayout& p) { put32(b, p.tiff + 4, 70000); return p.tiff + 4; },
     "first directory offset 70000 is out of range"},
    {"FirstDirectoryInsideTheHeaderWord", [](Bytes& b, const PageLayout& p) { put32(b, p.tiff + 4, 4); return p.tiff + 4; },
     "first directory offset 4 is out of range"},
    {"PrivateDirectoryOutOfRange",
     [](Bytes& b, const PageLayout& p) { put32(b, p.tiff + 210, 0xFFFFFFF0u); return p.tiff + 210; },
     "private directory offset 4294967280 is out of range"},
    {"PrivateDirectoryLinksBackToFirst",
     [](Bytes& b, const PageLayout& p) { put32(b, p.tiff + 338, 8); return p.tiff + 338; },
     "next directory offset 8 leads to a directory already read: the directories form a loop"},
    {"PrivateDirectoryLinksToItself",
     [](Bytes& b, const PageLayout& p) { put32(b, p.tiff + 338, 240); return p.tiff + 338; },
     "form a loop"},
    {"TagTwice", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 70, 273); return p.tiff + 166; },
     "tag 273 StripOffsets appears twice in the first directory"},
    {"EntryTypeMismatch", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 36, 4); return p.tiff + 34; },
     "tag 258 BitsPerSample has type LONG, expected SHORT"},
    {"EntryUnknownType", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 48, 99); return p.tiff + 46; },
     "tag 259 Compression has the unknown field type 99"},
    {"EntryCountMismatch", [](Bytes& b, const PageLayout& p) { put32(b, p.tiff + 50, 2); return p.tiff + 46; },
     "tag 259 Compression has 2 values, expected 1"},
    {"EntryValuesOutsideStream",
     [](Bytes& b, const PageLayout& p) { put32(b, p.tiff + 42, 0x7FFFFFF0u); return p.tiff + 34; },
     "value bytes of tag 258 BitsPerSample at TIFF offset 2147483632 lie outside the stream"},
    {"RequiredTagMissing", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 70, 999); return p.tiff + 8; },
     "first directory lacks tag 274 Orientation"},
    {"PrivateTagInFirstDirectory", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 70, 65001); return p.tiff + 70; },
     "tag 65001 Copies belongs in the private directory"},
    {"CompressedImage", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 54, 32773); return p.tiff + 46; },
     "tag 259 Compression has the value 32773, expected 1"},
    {"SubsamplingNot422", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 116, 2); return p.tiff + 106; },
     "YCbCrSubSampling is 2, 2"},
    {"StripOffsetsPastHeader", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 174, 300); return p.tiff + 166; },
     "StripOffsets 300 does not point right after the TIFF header, which ends at 342"},
    {"RowsPerStripNotWholeImage", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 186, 2); return p.tiff + 178; },
     "RowsPerStrip 2 differs from ImageLength 4"},
    {"StripByteCountsAgainstSize", [](Bytes& b, const PageLayout& p) { put32(b, p.tiff + 198, 50); return p.tiff + 190; },
     "StripByteCounts 50 does not match 6 x 4 pixels of 2 bytes (48)"},
    {"ImageShorterThanStripByteCounts",
     [](Bytes& b, const PageLayout& p) { put32(b, p.tiff + 198, 50); return p.image; },
     "the image data is 48 bytes, shorter than StripByteCounts 50"},
    {"PrintWidthDiffers", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 322, 7); return p.tiff + 314; },
     "tag 65202 PrintWidth 7 differs from the image's width 6"},
    {"FrameCode", [](Bytes& b, const PageLayout& p) { put16(b, p.tiff + 286, 3); return p.tiff + 278; },
     "tag 65010 Frame has the value 3, expected 1 or 2"},
    {"ImageBytesMissing",
     [](Bytes& b, const PageLayout& p) {
         // Two bytes less put "PAGE END" earlier than the announced 48 bytes lead to, so the
         // parser has to find it elsewhere to measure 46.
         b.erase(b.begin() + static_cast<std::ptrdiff_t>(p.image), b.begin() + static_cast<std::ptrdiff_t>(p.image + 2));
         return p.image;
     },
     "the image data is 46 bytes, shorter than StripByteCounts 48"},
    {"ImageBytesExtra",
     [](Bytes& b, const PageLayout& p) {
         // This inserts two copies of the byte 0x80, so "PAGE END" now lies 50 bytes after the
         // image's start.
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(p.image), 2, 0x80);
         return p.image;
     },
     "the image data is 50 bytes, longer than StripByteCounts 48"},
    {"PageEndCountDiffers", [](Bytes& b, const PageLayout& p) { put32(b, p.page_end + 8, 47); return p.page_end + 8; },
     "PAGE END count 47 differs from the 48 bytes of image data sent"},
    {"PageEndMissing", [](Bytes& b, const PageLayout& p) { b.resize(p.page_end); return p.page_end; },
     "missing \"PAGE END\""},
    {"PageEndCountCut", [](Bytes& b, const PageLayout& p) { b.resize(p.page_end + 10); return p.page_end + 8; },
     "the stream ends inside the PAGE END byte count"},
    {"EndOfJobLineMissing",
     [](Bytes& b, const PageLayout& p) {
         // The hexadecimal escape ends at the N, which is no hexadecimal digit, so the literal
         // holds the two bytes and then "NAME".
         erase_text(b, "@VTL EOJ NAME = JOB\x81\x40NAME \r\n");
         // The fault is placed at the exit sequence after the page end's 12 bytes, not 9 bytes
         // later where the line itself was.
         return p.page_end + 12;
     },
     "missing end-of-job line"},
    {"EndOfJobLineMalformed",
     [](Bytes& b, const PageLayout& p) {
         // The job name line has " = " after NAME, so the first match of this text is in the
         // end-of-job line.
         m3test::replace_text(b, "NAME \r\n", "NAME\r\n");
         // The line starts after the page end's 12 bytes and the 9 bytes of the exit sequence.
         return p.page_end + 21;
     },
     "does not end in a blank, CR and LF"},
    {"StreamEndsAfterPageEnd", [](Bytes& b, const PageLayout& p) { b.resize(p.page_end + 12); return p.page_end + 12; },
     "the stream ends after PAGE END"},
    {"LastUelMissing", [](Bytes& b, const PageLayout& p) { b.resize(p.end - 9); return p.end - 9; },
     "missing universal exit sequence after the end-of-job line"},
    {"TrailingGarbage",
     [](Bytes& b, const PageLayout& p) {
         const std::string_view junk = "junk!";
         b.insert(b.end(), junk.begin(), junk.end());
         // The layout was recorded before the append, so the page's end is the offset of the first
         // extra byte.
         return p.end;
     },
     "5 bytes of trailing garbage \"junk!\" after the last page"},
    {"StreamCutInsideDirectory", [](Bytes& b, const PageLayout& p) { b.resize(p.tiff + 100); return p.tiff + 8; },
     "first directory at TIFF offset 8 with 17 entries runs past the end of the stream"},
    {"StreamCutInsideTiffHeader", [](Bytes& b, const PageLayout& p) { b.resize(p.tiff + 5); return p.tiff; },
     "the stream ends inside the 8-byte TIFF header"},
};

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(OneField, BrokenFieldTest, ::testing::ValuesIn(kBreakCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamParserTest, EmptyStreamHasNoPage) {
    const Stream s = m3::stream::parse_stream({});
    EXPECT_TRUE(s.pages.empty());
    EXPECT_TRUE(has_fault(s, 0, "the stream is empty"));
}

TEST(StreamParserTest, BytesThatAreNoStreamAreSkippedToTheNextPage) {
    BuiltStream built = m3test::one_page_stream(4, 2);
    const std::string_view junk = "%!PS-Adobe";
    // Inserting in front moves the whole page, so the recorded layout no longer fits, and the page
    // is expected at junk.size().
    built.bytes.insert(built.bytes.begin(), junk.begin(), junk.end());
    const Stream s = m3::stream::parse_stream(built.bytes);
    EXPECT_TRUE(has_fault(s, 0, "10 bytes \"%!PS-Adobe\" where a page should begin"));
    ASSERT_EQ(s.pages.size(), 1u);
    EXPECT_EQ(s.pages[0].offset, junk.size());
    // The page after the skipped bytes is sound, so the skipping itself must be the only
    // diagnostic.
    EXPECT_EQ(s.diagnostics.size(), 1u) << m3::stream::list_diagnostics(s);
}

TEST(StreamParserTest, PageWithoutEndOfJobLineIsOneFaultAndTheNextPageIsFound) {
    BuiltStream built;
    // The layout is kept as a copy. A reference into built.pages could dangle once the second
    // append makes the vector grow.
    const PageLayout first = m3test::append_page(built, m3test::photo_page(4, 2), m3test::ycc_image(4, 2));
    m3test::append_page(built, m3test::photo_page(4, 2), m3test::ycc_image(4, 2));
    const std::string_view eoj = "@VTL EOJ NAME = JOB\x81\x40NAME \r\n";
    // Both pages hold this line, and only the first occurrence is erased, so the second page stays
    // whole.
    erase_text(built.bytes, eoj);
    const Stream s = m3::stream::parse_stream(built.bytes);
    EXPECT_TRUE(has_fault(s, first.page_end + 12, "missing end-of-job line"));
    EXPECT_EQ(s.fault_count(), 1u) << m3::stream::list_diagnostics(s);
    ASSERT_EQ(s.pages.size(), 2u);
    // Without the line, three exit sequences stand in a row: two from the first page and the one
    // that opens the second. The second page must begin at the third, which moved forward by the
    // erased length.
    EXPECT_EQ(s.pages[1].offset, built.pages[1].start - eoj.size());
}

// A directory claiming more entries than any header has is read only in part.
TEST(StreamParserTest, HugeDirectoryIsReadOnlyInPart) {
    m3test::ByteWriter w;
    // The asterisk is byte 42, so with the zero after it the text spells the little-endian TIFF
    // magic. The directory starts at 8, right behind the header.
    w.text("II*").u8(0).u32(8).u16(2000);
    // Each entry takes 12 bytes and has its own tag, from 1000 to 2999 in rising order, so no tag
    // appears twice.
    for (std::uint16_t i = 0; i < 2000; ++i) w.u16(static_cast<std::uint16_t>(1000 + i)).u16(3).u32(1).u32(0);
    w.u32(0);
    const Stream s = m3::stream::parse_stream(w.bytes);
    EXPECT_TRUE(has_fault(s, 8, "first directory at TIFF offset 8 has 2000 entries; only the first 1024 are read"));
    ASSERT_EQ(s.pages.size(), 1u);
    ASSERT_TRUE(s.pages[0].tiff.has_value());
    EXPECT_EQ(s.pages[0].tiff->directories.at(0).entries.size(), 1024u);
    // The length still covers all 2000 claimed entries, 8 + 2 + 24000 + 4 = 24014 bytes, though
    // only 1024 are stored. What follows the directory is therefore not mistaken for entries.
    EXPECT_EQ(s.pages[0].tiff->length, 8u + 2 + 12 * 2000 + 4);
}

// For an odd width the command library sends rows padded to whole pixel pairs, two
// bytes a row more than StripByteCounts announces; that is noted, not a fault. Data of
// exactly the announced size lacks the padding the rows need.
TEST(StreamParserTest, OddWidthRowsPaddedToPairsAreNotedNotFaulted) {
    BuiltStream built;
    // The image has rows of 6 pixels, 6 * 3 * 2 = 36 bytes, and the page end counts the same 36.
    const PageLayout layout = m3test::append_page(built, m3test::photo_page(5, 3), m3test::ycc_image(5, 3));
    // StripByteCounts is entry 15, which starts at 190, so its value is at 198. The number written
    // is 5 * 3 * 2 = 30.
    m3test::put32(built.bytes, layout.tiff + 198, 30);  // a header that counts W x H x 2
    const Stream s = m3::stream::parse_stream(built.bytes);
    EXPECT_TRUE(s.ok()) << m3::stream::list_diagnostics(s);
    ASSERT_EQ(s.pages.size(), 1u);
    EXPECT_EQ(s.pages[0].tiff->strip_byte_count, 30u);
    EXPECT_EQ(s.pages[0].image_length, 36u);
    ASSERT_EQ(s.diagnostics.size(), 1u);
    EXPECT_EQ(s.diagnostics[0].severity, Severity::Note);
    EXPECT_EQ(s.diagnostics[0].offset, layout.image);
    // The difference is 2 bytes in each of 3 rows: 36 - 30 = 6.
    EXPECT_NE(s.diagnostics[0].message.find("2 x 3 more than StripByteCounts"), std::string::npos);
}

TEST(StreamParserTest, OddWidthImageWithoutRowPaddingIsAFault) {
    BuiltStream built;
    Bytes unpadded = m3test::ycc_image(5, 3);
    // Cutting off the last 6 bytes is enough, because the check rests on the total size and not on
    // where the rows begin.
    unpadded.resize(30);
    // The page end takes its count from the shortened image. Header, data and page end then agree
    // on 30, and only the size needed for padded rows shows the fault.
    const PageLayout layout = m3test::append_page(built, m3test::photo_page(5, 3), unpadded);
    m3test::put32(built.bytes, layout.tiff + 198, 30);  // announced as sent, W x H x 2
    const Stream s = m3::stream::parse_stream(built.bytes);
    EXPECT_TRUE(has_fault(s, layout.image, "padded to whole pixel pairs take 36 bytes"));
}

// A page that announces its image but was never converted sends no image bytes and a
// count of 0.
TEST(StreamParserTest, UnconvertedPageIsShorterThanAnnounced) {
    BuiltStream built;
    // The count of 0 matches the bytes sent, so the page end raises no second fault and the count
    // of one below holds.
    const PageLayout layout = m3test::append_page(built, m3test::photo_page(6, 4), {}, 0);
    const Stream s = m3::stream::parse_stream(built.bytes);
    EXPECT_TRUE(has_fault(s, layout.image, "the image data is 0 bytes, shorter than StripByteCounts 48"));
    EXPECT_EQ(s.fault_count(), 1u) << m3::stream::list_diagnostics(s);
}

// "PAGE END" inside the image bytes does not end the image early: the end is looked
// for where the header puts it first.
TEST(StreamParserTest, MarkerTextInsideImageIsImageData) {
    Bytes image = m3test::ycc_image(8, 2);
    const std::string_view marker = "PAGE END";
    // The text is placed at image byte 4. A search that took the first match would end the image
    // there, with 4 bytes in place of 32.
    std::copy(marker.begin(), marker.end(), image.begin() + 4);
    BuiltStream built;
    m3test::append_page(built, m3test::photo_page(8, 2), image);
    const Stream s = m3::stream::parse_stream(built.bytes);
    EXPECT_TRUE(s.ok()) << m3::stream::list_diagnostics(s);
    EXPECT_EQ(s.pages.at(0).image_length, 32u);
}

TEST(StreamParserTest, PagesFollowEachOtherAndFaultsStayInTheirPage) {
    BuiltStream built;
    m3test::append_page(built, m3test::photo_page(4, 2), m3test::ycc_image(4, 2, 1));
    // This page differs from its neighbours in size, copies and paper, so values taken from the
    // wrong page would show.
    m3::JobPageInfo second = m3test::photo_page(7, 3);
    second.Copies = 3;
    second.OutputPaperSize = 9;
    m3test::append_page(built, second, m3test::ycc_image(7, 3, 2));
    m3test::append_page(built, m3test::photo_page(2, 5), m3test::ycc_image(2, 5, 3));

    const Stream sound = m3::stream::parse_stream(built.bytes);
    EXPECT_TRUE(sound.ok()) << m3::stream::list_diagnostics(sound);
    ASSERT_EQ(sound.pages.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(sound.pages[n].offset, built.pages[n].start);
        EXPECT_EQ(sound.pages[n].end, built.pages[n].end);
        EXPECT_EQ(sound.pages[n].image_offset, built.pages[n].image);
    }
    EXPECT_EQ(sound.pages[1].header_lines[2].value, "3");
    EXPECT_EQ(sound.pages[1].header_lines[3].value, "A4");
    EXPECT_EQ(sound.pages[1].image_length, 48u);  // 8 x 3 x 2: the odd width padded

    // The second page's TIFF magic and first directory are broken; the third page is
    // still found and read whole.
    Bytes& b = built.bytes;
    const PageLayout& p2 = built.pages[1];
    // Both breaks overwrite bytes in place, so the recorded offsets of all three pages remain
    // valid for the second parse.
    put16(b, p2.tiff + 2, 0);
    put32(b, p2.tiff + 4, 0x00FFFFFF);
    const Stream broken = m3::stream::parse_stream(b);
    // Two faults are expected from one header, so a wrong magic must not stop the parser from
    // checking the directory offset.
    EXPECT_TRUE(has_fault(broken, p2.tiff + 2, "bad TIFF magic 0"));
    EXPECT_TRUE(has_fault(broken, p2.tiff + 4, "out of range"));
    for (const Diagnostic& d : broken.diagnostics) {
        // The end is exclusive: a diagnostic at p2.end would belong to the third page.
        EXPECT_GE(d.offset, p2.start) << d.message;
        EXPECT_LT(d.offset, p2.end) << d.message;
    }
    ASSERT_EQ(broken.pages.size(), 3u);
    EXPECT_EQ(broken.pages[2].offset, built.pages[2].start);
    ASSERT_TRUE(broken.pages[2].tiff.has_value());
    // Two directories show that the third page's TIFF was followed through to its private one and
    // that the damage before it left no trace.
    EXPECT_EQ(broken.pages[2].tiff->directories.size(), 2u);
}

// Every prefix of a sound stream is a stream cut off somewhere: never accepted, and
// never read beyond.
TEST(StreamParserTest, EveryCutOffStreamIsAFault) {
    const BuiltStream built = m3test::one_page_stream(4, 2);
    // The loop starts with the empty stream and stops one byte short of the whole, which is the
    // only length that would be sound.
    for (std::size_t size = 0; size < built.bytes.size(); ++size) {
        // A copy of exactly this size lets a memory checker notice a read past the cut, which a
        // view into the whole stream would hide.
        const Bytes cut(built.bytes.begin(), built.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        const Stream s = m3::stream::parse_stream(cut);
        EXPECT_FALSE(s.ok()) << "cut at " << size;
        for (const Diagnostic& d : s.diagnostics) {
            // An offset equal to size is right for something missing at the cut. The assertion
            // ends the test at once, so a wrong offset does not repeat for every later cut.
            ASSERT_LE(d.offset, size) << d.message;
        }
    }
}

}  // namespace

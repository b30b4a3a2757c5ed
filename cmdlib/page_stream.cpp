/*
 * Builds the byte runs that surround a page's image data: a job-language block, a TIFF header and
 * a closing trailer. page_tiff works out the image's byte count itself from ImageSize, while
 * page_end is handed a count, so the two agree only when the data sent consists of rows of whole
 * pixel pairs. The three builders share no state; each returns a fresh vector for the caller to
 * send. page_tiff can refuse a page, whereas page_job_language just leaves out a setting that
 * yields no line.
 */
#include "cmdlib/page_stream.h"

#include <limits>
#include <string>

#include "cmdlib/job_language.h"
#include "cmdlib/tiff_entries.h"

namespace m3::cmd {
namespace {

constexpr const char* kJobStartComment = "******** JOB START ********";
constexpr const char* kJobName = "PC_PRINT_JOB";
constexpr const char* kPageLanguage = "RVX";
// "JOB", a full-width space in Shift-JIS, "NAME".
constexpr const char* kEndOfJobName = "JOB\x81\x40NAME";
constexpr std::string_view kPageEndMarker = "PAGE END";

// The line kinds of a page header, in the order they are sent.
constexpr LineKind kPageHeaderLines[] = {
    LineKind::Copies,    LineKind::Paper,      LineKind::Orientation, LineKind::MediaType,
    LineKind::PrintQuality, LineKind::RenderMode, LineKind::Nup,      LineKind::Borderless,
};

constexpr std::uint16_t kBitsPerSample = 8;
constexpr std::uint16_t kNoCompression = 1;
constexpr std::uint16_t kYCbCr = 6;
constexpr std::uint16_t kTopLeft = 1;
constexpr std::uint16_t kSamplesPerPixel = 3;
// TIFF itself defines 1 and 2 for this tag, so a general TIFF reader cannot be expected to decode
// the strip.
constexpr std::uint16_t kPrinterPlanarConfiguration = 65501;
constexpr std::uint16_t kCosited = 2;
constexpr std::uint16_t kInch = 2;
// Two neighbouring pixels have a Y sample each and share one Cb and one Cr: 4 bytes for 2 pixels.
constexpr std::uint32_t kYccBytesPerPixel = 2;  // 4:2:2
// RowsPerStrip, PrintWidth and PrintHeight are written as 16-bit values, so a longer side would
// lose its high bits there.
constexpr std::int32_t kMaxShortSide = std::numeric_limits<std::uint16_t>::max();

void append(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Keeps the low 16 bits, so resolutions from 0 to 65535 pass unchanged.
std::uint16_t low16(std::int32_t v) { return static_cast<std::uint16_t>(v); }

}  // namespace

std::optional<std::vector<std::uint8_t>> page_tiff(const JobPageInfo& page) {
    const std::int32_t w = page.ImageSize.Width;
    const std::int32_t h = page.ImageSize.Height;
    // Must come before the casts to unsigned below, which would turn a negative side into a huge
    // one. A zero side passes and gives a strip of 0 bytes.
    if (w < 0 || h < 0 || w > kMaxShortSide || h > kMaxShortSide) {
        return std::nullopt;
    }
    // A YCbCr 4:2:2 row holds whole pixel pairs: an odd width sends one pixel more a row
    // than ImageWidth says, and the strip announces the bytes actually sent.
    const std::uint64_t row_pixels = std::uint64_t{static_cast<std::uint32_t>(w)} + (w & 1);
    // The product is formed in 64 bits because row_pixels is. For 1201 × 1800 it is 1202 × 1800 ×
    // 2 = 4,327,200 bytes, while ImageWidth stays 1201.
    const std::uint64_t image_bytes = row_pixels * static_cast<std::uint32_t>(h) * kYccBytesPerPixel;
    // Sides within the limit can still exceed the 32-bit StripByteCounts: 65535 × 65535 comes to
    // 65536 × 65535 × 2 = 8,589,803,520 bytes.
    if (image_bytes > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    const auto W = static_cast<std::uint32_t>(w);
    const auto H = static_cast<std::uint32_t>(h);

    TiffDirectoryBuilder tiff;
    constexpr auto first = TiffDirectory::First;
    constexpr auto priv = TiffDirectory::Private;
    const std::uint16_t bits[] = {kBitsPerSample, kBitsPerSample, kBitsPerSample};
    // The chain stops at the first entry the builder refuses and leaves ok false, so no partly
    // filled header is written.
    bool ok = tiff.add_long(first, tag::ImageWidth, W) && tiff.add_long(first, tag::ImageLength, H) &&
              tiff.add_shorts(first, tag::BitsPerSample, bits) &&
              add_checked_short(tiff, tag::Compression, kNoCompression) &&
              add_checked_short(tiff, tag::PhotometricInterpretation, kYCbCr) &&
              add_checked_short(tiff, tag::Orientation, kTopLeft) &&
              tiff.add_short(first, tag::SamplesPerPixel, kSamplesPerPixel) &&
              add_checked_short(tiff, tag::PlanarConfiguration, kPrinterPlanarConfiguration) &&
              add_subsampling(tiff, {2, 1}) && add_checked_short(tiff, tag::YCbCrPositioning, kCosited) &&
              tiff.add_rational(first, tag::XResolution, low16(page.XResolution), 1) &&
              tiff.add_rational(first, tag::YResolution, low16(page.YResolution), 1) &&
              add_checked_short(tiff, tag::ResolutionUnit, kInch) &&
              tiff.add_end_offset(first, tag::StripOffsets, TiffType::Short) &&
              tiff.add_short(first, tag::RowsPerStrip, static_cast<std::uint16_t>(H)) &&
              tiff.add_long(first, tag::StripByteCounts, static_cast<std::uint32_t>(image_bytes)) &&
              tiff.add_directory_pointer(first, tag::PrivateDirectory, priv);

    // Reached only when the first directory is complete. W and H fit 16 bits because both sides
    // were checked above.
    ok = ok && tiff.add_short(priv, tag::Copies, static_cast<std::uint16_t>(page.Copies)) &&
         tiff.add_short(priv, tag::OutputPaper, output_paper_code(page.OutputPaperSize)) &&
         tiff.add_short(priv, tag::Private65003, 1) && tiff.add_short(priv, tag::Frame, frame_code(page.Frame)) &&
         tiff.add_short(priv, tag::Private65200, 0) && tiff.add_short(priv, tag::Private65201, 0) &&
         tiff.add_short(priv, tag::PrintWidth, static_cast<std::uint16_t>(W)) &&
         tiff.add_short(priv, tag::PrintHeight, static_cast<std::uint16_t>(H));
    if (!ok) {
        return std::nullopt;
    }
    return tiff.write();
}

std::vector<std::uint8_t> page_job_language(const JobPageInfo& job) {
    std::vector<std::uint8_t> out;
    append(out, kUel);
    append(out, comment_line(kJobStartComment));
    append(out, job_name_line(kJobName));
    for (LineKind kind : kPageHeaderLines) {
        // A kind that has no line for this job adds an empty string, so the remaining lines keep
        // their order.
        append(out, setting_line(static_cast<int>(kind), job).value_or(std::string()));
    }
    append(out, enter_language_line(kPageLanguage));
    return out;
}

std::vector<std::uint8_t> page_end(std::uint32_t converted_bytes) {
    std::vector<std::uint8_t> out;
    out.reserve(kPageEndSize);
    append(out, kPageEndMarker);
    // Least significant byte first, whatever the host's byte order: 4,327,200 is 0x00420720 and
    // goes out as 20 07 42 00.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(converted_bytes >> shift));
    }
    append(out, kUel);
    append(out, end_of_job_line(kEndOfJobName));
    append(out, kUel);
    return out;
}

}  // namespace m3::cmd

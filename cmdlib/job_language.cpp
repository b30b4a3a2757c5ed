/*
 * Builds the printer's job language as text, one line for each call and with no state kept between
 * calls. line and number_line put the prefix and the line end around a command, and the other
 * builders go through them. setting_line chooses the command from a kind number and the job
 * record. The paper table serves both this text and the TIFF header, so a paper's name and code
 * come from the same row.
 */
#include "cmdlib/job_language.h"

#include <algorithm>

namespace m3::cmd {
namespace {

// Every line ends in a blank, a carriage return and a line feed.
constexpr std::string_view kLineEnd = " \r\n";

// Nothing is put between head and value, so the head brings its own " = ": "SET PAPER = " with
// "A4" gives "@VTL SET PAPER = A4" and the line end.
std::string line(std::string_view head, std::string_view value = {}) {
    std::string out = "@VTL ";
    out += head;
    out += value;
    out += kLineEnd;
    return out;
}

std::string number_line(std::string_view head, long long value) {
    return line(head, std::to_string(value));
}

// One row ties the job record's paper code to the name in the job language and the number in the
// TIFF header.
struct OutputPaper {
    std::int16_t code;
    std::string_view name;
    std::uint16_t tiff_code;
};

constexpr OutputPaper kPostcard = {43, "POSTCARD", 7};
constexpr OutputPaper kOutputPapers[] = {
    {9, "A4", 6},         kPostcard,           {257, "STANDARD", 1}, {258, "LSIZE", 2},
    {259, "KSIZE", 3},    {260, "SEAL", 4},    {261, "16SEAL", 5},   {262, "KWIDE", 8},
};

// Code 257 gives STANDARD and 1; a code not in the table, such as 300, gives POSTCARD and 7. The
// reference stays valid because the rows are constants.
const OutputPaper& output_paper(std::int16_t code) noexcept {
    for (const auto& paper : kOutputPapers) {
        if (paper.code == code) {
            return paper;
        }
    }
    return kPostcard;
}

constexpr std::uint32_t kMediaSpecial = 257;
constexpr std::uint32_t kMediaPhoto = 258;
constexpr std::int16_t kQualityDraft = -1;
constexpr std::int16_t kQualityHigh = -4;
constexpr std::int16_t kColorMonochrome = 1;
constexpr std::int16_t kFrameBorderless = 0;
constexpr std::uint16_t kCommentOn = 1;

}  // namespace

// A count of 0 or below becomes 1, and 1500 becomes 999.
std::int16_t clamp_copies(std::int16_t copies) noexcept { return std::clamp(copies, kMinCopies, kMaxCopies); }

std::string_view output_paper_name(std::int16_t output_paper_size) noexcept {
    return output_paper(output_paper_size).name;
}

std::uint16_t output_paper_code(std::int16_t output_paper_size) noexcept {
    return output_paper(output_paper_size).tiff_code;
}

std::optional<std::string> setting_line(int kind, const JobPageInfo& job, int requested) {
    // The enum's underlying type is int, so casting any number is well defined; 6, 8 or 10 simply
    // matches no case and reaches the nullopt at the end.
    switch (static_cast<LineKind>(kind)) {
    case LineKind::Copies:
        return number_line("SET COPIES = ", clamp_copies(job.Copies));
    case LineKind::Paper:
        return line("SET PAPER = ", output_paper_name(job.OutputPaperSize));
    case LineKind::Orientation:
        // Landscape pages are turned in the image itself.
        return line("SET ORIENTATION = PORTRAIT");
    case LineKind::MediaType:
        // Codes other than 257 and 258 print as PAPER.
        return line(job.MediaType == kMediaSpecial ? "SET MEDIATYPE = SPECIAL"
                    : job.MediaType == kMediaPhoto ? "SET MEDIATYPE = PHOTO"
                                                   : "SET MEDIATYPE = PAPER");
    case LineKind::PrintQuality:
        // Only -4 and -1 are singled out; -2, -3 and positive values print as NORMAL.
        return line(job.PrintQuality == kQualityHigh    ? "SET PRINTQUALITY = HIGH"
                    : job.PrintQuality == kQualityDraft ? "SET PRINTQUALITY = DRAFT"
                                                        : "SET PRINTQUALITY = NORMAL");
    case LineKind::RenderMode:
        return line(job.Color == kColorMonochrome ? "SET RENDERMODE = GRAYSCALE" : "SET RENDERMODE = COLOR");
    case LineKind::Nup:
        return number_line("SET NUP = ", job.NupSetting);
    case LineKind::Rotate:
        return line("SET ROTATE = OFF");
    case LineKind::Borderless:
        // The sense is reversed: Frame 0 turns borderless on, and any other value turns it off.
        return line(job.Frame == kFrameBorderless ? "SET BORDERLESS = ON" : "SET BORDERLESS = OFF");
    case LineKind::Comment:
        return line(job.CommentMode == kCommentOn ? "SET COMMENT = ON" : "SET COMMENT = OFF");
    case LineKind::TestMode:
        return number_line("SET TESTMODE = ", requested);
    case LineKind::Micom:
        return number_line("SET MICOM = ", requested);
    }
    return std::nullopt;
}

std::string comment_line(std::string_view text) { return line("COMMENT ", text); }
std::string job_name_line(std::string_view name) { return line("JOB NAME = ", name); }
std::string enter_language_line(std::string_view language) { return line("ENTER LANGUAGE = ", language); }

std::string end_of_job_line(std::string_view name) {
    // An empty name drops the NAME part entirely, so the line never ends in an equals sign with
    // nothing after it.
    return name.empty() ? line("EOJ") : line("EOJ NAME = ", name);
}

}  // namespace m3::cmd

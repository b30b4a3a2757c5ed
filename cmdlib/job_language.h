#pragma once
// The printer's job language: the universal exit sequence and the "@VTL" lines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/job_page_info.h"

namespace m3::cmd {

// Universal exit sequence: ESC followed by "%-12345X".
inline constexpr std::string_view kUel = "\x1b%-12345X";

// The setting lines, by number. 6, 8 and 10 are no kind; a request for them fails.
enum class LineKind : int {
    Copies = 0,
    Paper = 1,
    Orientation = 2,
    MediaType = 3,
    PrintQuality = 4,
    RenderMode = 5,
    Nup = 7,
    Rotate = 9,
    Borderless = 11,
    Comment = 12,
    TestMode = 13,
    Micom = 14,
};

inline constexpr std::int16_t kMinCopies = 1;
inline constexpr std::int16_t kMaxCopies = 999;
std::int16_t clamp_copies(std::int16_t copies) noexcept;

// The name of an output paper code in "SET PAPER" and its code in the TIFF header;
// unknown codes print as a postcard.
std::string_view output_paper_name(std::int16_t output_paper_size) noexcept;
std::uint16_t output_paper_code(std::int16_t output_paper_size) noexcept;

// The line of a kind, its value taken from the job record (TestMode and Micom print
// `requested`). nullopt for a number that is no kind. Copies prints the clamped count.
std::optional<std::string> setting_line(int kind, const JobPageInfo& job, int requested = 0);

std::string comment_line(std::string_view text);
std::string job_name_line(std::string_view name);
std::string enter_language_line(std::string_view language);
// "@VTL EOJ NAME = <name>", or the bare "@VTL EOJ" line for an empty name.
std::string end_of_job_line(std::string_view name);

}  // namespace m3::cmd

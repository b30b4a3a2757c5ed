/*
 * Parses one job-language line into a JobLine and checks it against a fixed table of settings.
 * read_job_line finds the line's end, strips the fixed start and end, lets classify split the
 * command, then looks a SET key up in kSettings and tests its value. The checks stop at the first
 * that fails, so a line yields at most one fault and keeps whatever was filled in until then.
 */
#include "job_lines.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

#include "printable.h"

namespace m3::stream {
namespace {

// How the value of a SET line is checked: a decimal number within bounds, or one of a
// few words.
struct SettingRule {
    std::string_view key;
    bool numeric;
    // Used for numeric rules, both ends included; 64 bits hold the signed 32-bit bounds and
    // UINT16_MAX alike.
    std::int64_t min, max;
    // Slots left over are empty views, which value_allowed and allowed_text skip. PAPER fills all
    // eight, so a ninth word needs a larger array.
    std::array<std::string_view, 8> words;
};

constexpr std::int64_t kI32Min = INT32_MIN, kI32Max = INT32_MAX;

constexpr SettingRule kSettings[] = {
    {"COPIES", true, 1, 999, {}},
    {"PAPER", false, 0, 0, {"A4", "POSTCARD", "STANDARD", "LSIZE", "KSIZE", "SEAL", "16SEAL", "KWIDE"}},
    {"ORIENTATION", false, 0, 0, {"PORTRAIT"}},
    {"MEDIATYPE", false, 0, 0, {"PAPER", "SPECIAL", "PHOTO"}},
    {"PRINTQUALITY", false, 0, 0, {"HIGH", "NORMAL", "DRAFT"}},
    {"RENDERMODE", false, 0, 0, {"COLOR", "GRAYSCALE"}},
    {"NUP", true, 0, UINT16_MAX, {}},
    {"ROTATE", false, 0, 0, {"OFF"}},
    {"BORDERLESS", false, 0, 0, {"ON", "OFF"}},
    {"COMMENT", false, 0, 0, {"ON", "OFF"}},
    {"TESTMODE", true, kI32Min, kI32Max, {}},
    {"MICOM", true, kI32Min, kI32Max, {}},
};

// Keys match exactly, case included. The pointer refers to the constant table; nullptr means an
// unknown key.
const SettingRule* setting_rule(std::string_view key) {
    for (const SettingRule& rule : kSettings) {
        if (rule.key == key) return &rule;
    }
    return nullptr;
}

bool value_allowed(const SettingRule& rule, std::string_view value) {
    if (rule.numeric) {
        std::int64_t n = 0;
        const char* end = value.data() + value.size();
        const auto [stop, error] = std::from_chars(value.data(), end, n);
        // The whole value must be consumed, so "3x" fails, as do a leading blank or plus sign and
        // a number too large for 64 bits. For COPIES, "999" passes and "1000" does not.
        return !value.empty() && error == std::errc() && stop == end && n >= rule.min && n <= rule.max;
    }
    for (std::string_view word : rule.words) {
        if (!word.empty() && word == value) return true;
    }
    return false;
}

std::string allowed_text(const SettingRule& rule) {
    if (rule.numeric) return "a number from " + std::to_string(rule.min) + " to " + std::to_string(rule.max);
    std::string out;
    for (std::string_view word : rule.words) {
        if (word.empty()) continue;
        if (!out.empty()) out += ", ";
        out += word;
    }
    return "one of " + out;
}

// Removes the prefix from `s` on a match and leaves `s` untouched otherwise, which lets classify
// try one prefix after another.
bool take_prefix(std::string_view& s, std::string_view prefix) {
    if (!s.starts_with(prefix)) return false;
    s.remove_prefix(prefix.size());
    return true;
}

// Where a line without its line feed ends: at the next line, exit sequence or TIFF
// header, or after kMaxLineLength bytes.
std::size_t cut_runaway_line(const ByteView& bytes, std::size_t at) {
    const std::size_t limit = std::min(bytes.size(), at + kMaxLineLength);
    std::size_t end = limit;
    for (std::string_view next : {kLinePrefix, kUel, std::string_view("II*\0", 4)}) {
        // The search starts one byte on so that the line's own "@VTL" is not taken for the next
        // line. The nearest hit wins: a line at 100 with another \"@VTL\" at 130 ends at 130.
        if (auto hit = bytes.find(at + 1, next, limit)) end = std::min(end, *hit);
    }
    return end;
}

// The command after "@VTL ": its kind, key and value.
void classify(std::string_view command, JobLine& line) {
    if (take_prefix(command, "SET ")) {
        const std::size_t eq = command.find(" = ");
        // Without " = " the kind stays as it was, and read_job_line reports a line that is still
        // Unknown. In "COPIES = 3" eq is 6, so the value starts at 9.
        if (eq != std::string_view::npos) {
            line.kind = LineKind::Set;
            line.key = command.substr(0, eq);
            line.value = command.substr(eq + 3);
        }
    } else if (take_prefix(command, "COMMENT ")) {
        line.kind = LineKind::Comment;
        line.value = command;
    } else if (take_prefix(command, "JOB NAME = ")) {
        line.kind = LineKind::JobName;
        line.value = command;
    } else if (take_prefix(command, "ENTER LANGUAGE = ")) {
        line.kind = LineKind::EnterLanguage;
        line.value = command;
    } else if (take_prefix(command, "EOJ NAME = ")) {
        line.kind = LineKind::EndOfJobName;
        line.value = command;
    } else if (command == "EOJ") {
        line.kind = LineKind::EndOfJob;
    }
}

}  // namespace

JobLine read_job_line(const ByteView& bytes, std::size_t at, DiagnosticSink& sink) {
    JobLine line;
    line.offset = at;
    const std::size_t limit = std::min(bytes.size(), at + kMaxLineLength);
    const std::optional<std::size_t> feed = bytes.find(at, "\n", limit);
    if (!feed) {
        // At the very end of the bytes the cut is 0 long; the minimum of 1 keeps a caller that
        // advances by length from standing still.
        line.length = std::max<std::size_t>(1, cut_runaway_line(bytes, at) - at);
        line.text = bytes.text(at, line.length);
        sink.fault(at, "job-language line \"" + printable(line.text) + "\" has no line end");
        return line;
    }
    // The length counts the line feed, so offset plus length is where the next piece starts. "@VTL
    // EOJ \\r\\n" has length 11 and, with CR and LF cut, a text of 9 characters that keeps the
    // blank.
    line.length = *feed + 1 - at;
    std::string_view whole = bytes.text(at, line.length);
    line.text = whole.substr(0, whole.size() - (whole.ends_with("\r\n") ? 2 : 1));
    if (!whole.ends_with(kLineEnd)) {
        sink.fault(at, "job-language line \"" + printable(line.text) + "\" does not end in a blank, CR and LF");
        return line;
    }
    std::string_view command = whole.substr(0, whole.size() - kLineEnd.size());
    if (!take_prefix(command, "@VTL ")) {
        sink.fault(at, "job-language line \"" + printable(line.text) + "\" lacks the blank after \"@VTL\"");
        return line;
    }
    classify(command, line);
    if (line.kind == LineKind::Unknown) {
        sink.fault(at, "unknown job-language line \"" + printable(line.text) + "\"");
        return line;
    }
    if (line.kind == LineKind::Set) {
        const SettingRule* rule = setting_rule(line.key);
        if (rule == nullptr) {
            sink.fault(at, "unknown setting \"" + printable(line.key) + "\" in \"" + printable(line.text) + "\"");
            return line;
        }
        if (!value_allowed(*rule, line.value)) {
            sink.fault(at, "setting " + line.key + " has the value \"" + printable(line.value) + "\"; expected " +
                               allowed_text(*rule));
            return line;
        }
    }
    // Reached after all checks have passed; the early returns above leave the flag unset.
    line.well_formed = true;
    return line;
}

}  // namespace m3::stream

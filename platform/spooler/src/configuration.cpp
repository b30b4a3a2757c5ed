/*
 * Turns the text of the printer configuration into a Configuration and back. Reading goes line by
 * line through a parser that remembers the current section and hands each key to that section's
 * handler. The first error ends the reading, and the result then carries a message instead of
 * settings. Checks that need the whole text, such as whether a printer's port exists, wait until
 * the last line is read, so sections may come in any order. Printer data values have a text form
 * of their own, and the encoder picks one that the decoder can read back.
 */
#include "spooler/configuration.h"

#include <cstdio>

#include "host/ascii_case.h"
#include "host/codepage.h"
#include "host/paths.h"

namespace spooler {
namespace {

// Carriage return is left out on purpose: the parser strips one at the line end and refuses it
// anywhere else.
constexpr std::string_view kBlanks = " \t";

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

// Keeps blanks at the end, which belong to the text of a "string:" value.
std::string_view trim_left(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

bool same_word(std::string_view a, std::string_view b) { return host::equal_ignoring_ascii_case(a, b); }

// A plain prefix test with no check of what follows, so callers put the delimiter into the word:
// "Printer " with its blank does not match "PrinterData X".
bool starts_with_word(std::string_view s, std::string_view word) {
    return s.size() >= word.size() && same_word(s.substr(0, word.size()), word);
}

// Returns -1 for anything that is not a digit. Decimal parsing uses it too and then refuses digits
// that reach its base.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two digits make one byte, so an odd count is refused, as are blanks between digits. Empty text
// is valid and gives an empty vector. The size limit is checked before anything is reserved.
std::optional<std::vector<std::uint8_t>> parse_hex_bytes(std::string_view s) {
    if (s.size() % 2 != 0 || s.size() / 2 > kMaxDataValueBytes) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    out.reserve(s.size() / 2);
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int hi = hex_digit(s[i]);
        const int lo = hex_digit(s[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return out;
}

// Decimal, or hexadecimal after "0x"; the whole text must be the number.
std::optional<std::uint32_t> parse_u32(std::string_view s, bool hex_only = false) {
    // With hex_only a "0x" prefix is refused, because "x" is no digit. Without it, "0x10" gives 16
    // and "10" gives 10; "0x" alone is too short to count as a prefix and fails on its "x".
    unsigned base = 10;
    if (hex_only) {
        base = 16;
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // Ten characters are enough for the largest decimal value, 4294967295. Leading zeros count
    // towards the limit.
    if (s.empty() || s.size() > 10) {
        return std::nullopt;
    }
    std::uint64_t v = 0;
    for (const char c : s) {
        const int d = hex_digit(c);
        if (d < 0 || static_cast<unsigned>(d) >= base) {
            return std::nullopt;
        }
        v = v * base + static_cast<unsigned>(d);
        // Testing after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit accumulator cannot overflow.
        if (v > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(v);
}

// Undoes the escapes that printable_string writes. It can scan bytes before converting because no
// byte of a multi-byte UTF-8 character equals a backslash. An unknown escape, or a backslash at
// the very end, refuses the whole value.
std::optional<std::u16string> unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out.push_back(s[i]);
            continue;
        }
        if (++i == s.size()) {
            return std::nullopt;
        }
        switch (s[i]) {
            case '\\': out.push_back('\\'); break;
            case 'r': out.push_back('\r'); break;
            case 'n': out.push_back('\n'); break;
            default: return std::nullopt;
        }
    }
    return host::utf8_to_utf16(out);
}

// The prefix selects the form, ASCII case ignored, and text without a known prefix gives nullopt.
// The string form is tried first, on text trimmed only at the left, so that "string:abc  " keeps
// its two trailing blanks; the other forms are trimmed at both ends.
std::optional<PrinterData> decode_data_value(std::string_view raw) {
    const std::string_view value = trim_left(raw);
    if (starts_with_word(value, "string:")) {
        auto text = unescape(value.substr(7));
        if (!text || text->size() * 2 > kMaxDataValueBytes) {
            return std::nullopt;
        }
        return string_data(*text);
    }
    const std::string_view v = trim(value);
    if (starts_with_word(v, "binary:")) {
        auto bytes = parse_hex_bytes(v.substr(7));
        if (!bytes) return std::nullopt;
        return PrinterData{kDataBinary, std::move(*bytes)};
    }
    if (starts_with_word(v, "dword:")) {
        const auto n = parse_u32(v.substr(6), true);
        // parse_u32 lets up to ten characters through, so "dword:0000000001" would pass it; the
        // second test holds the form to eight digits.
        if (!n || v.size() - 6 > 8) return std::nullopt;
        return dword_data(*n);
    }
    if (starts_with_word(v, "hex(")) {
        // The prefix takes up positions 0 to 3, so close is at least 4 and the subtraction below
        // cannot wrap. For "hex(7):00FF" close is 5: the type is the one character at 4, and the
        // bytes start at 7.
        const auto close = v.find("):");
        if (close == std::string_view::npos) return std::nullopt;
        const auto type = parse_u32(v.substr(4, close - 4));
        auto bytes = parse_hex_bytes(v.substr(close + 2));
        if (!type || !bytes) return std::nullopt;
        return PrinterData{*type, std::move(*bytes)};
    }
    return std::nullopt;
}

// The text of a string value when it can stand on one line and comes back unchanged.
std::optional<std::string> printable_string(const PrinterData& value) {
    const auto& b = value.bytes;
    // The bytes must end in a 16-bit zero, since reading the string form builds the value with its
    // terminator. A string stored without one has to take the hex form to keep its exact bytes.
    if (value.type != kDataString || b.size() < 2 || b.size() % 2 != 0 || b[b.size() - 1] != 0 ||
        b[b.size() - 2] != 0) {
        return std::nullopt;
    }
    const auto text = data_as_string(value);
    // data_as_string stops at the first zero, so the lengths agree only if that zero is the last
    // unit. The bytes 41 00 00 00 00 00 give "A", and (1 + 1) * 2 = 4 is not 6, so this value is
    // written as hex.
    if (!text || (text->size() + 1) * 2 != b.size()) {
        return std::nullopt;  // a zero inside the value
    }
    for (const char16_t c : *text) {
        // Carriage return and line feed pass because they are escaped below. A tab or other
        // control character sends the value to the hex form.
        if ((c < 0x20 && c != u'\r' && c != u'\n') || c == 0x7F) {
            return std::nullopt;
        }
    }
    std::string utf8 = host::utf16_to_utf8(*text);
    // Converting there and back exposes text that UTF-8 cannot carry unchanged.
    if (host::utf8_to_utf16(utf8) != *text) {
        return std::nullopt;  // a lone surrogate
    }
    std::string escaped;
    for (const char c : utf8) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\r': escaped += "\\r"; break;
            case '\n': escaped += "\\n"; break;
            default: escaped.push_back(c);
        }
    }
    return escaped;
}

std::string hex_bytes(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const auto b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

// Tries the most readable form first and falls back to "hex(n):", which holds any type and bytes:
// type 7 with the bytes 00 FF becomes "hex(7):00FF". A value typed as string or dword whose bytes
// do not fit that type also ends there, so its type number survives.
std::string encode_data_value(const PrinterData& value) {
    if (auto text = printable_string(value)) {
        return "string:" + *text;
    }
    if (value.type == kDataBinary) {
        return "binary:" + hex_bytes(value.bytes);
    }
    if (const auto n = data_as_dword(value)) {
        char buf[16];
        // Always eight digits, the most that decode_data_value accepts after "dword:".
        std::snprintf(buf, sizeof buf, "%08X", *n);
        return std::string("dword:") + buf;
    }
    return "hex(" + std::to_string(value.type) + "):" + hex_bytes(value.bytes);
}

// The comparison for names of printers, ports and data section owners; keys and section words go
// through same_word instead.
bool same_name(std::u16string_view a, std::u16string_view b) { return host::same_file_name(a, b); }

// Blanks at either end are refused because the parser trims lines and keys, so such a name would
// come back changed. Control characters would make the line itself invalid.
bool valid_name_text(std::u16string_view name) {
    if (name.empty() || name.front() == u' ' || name.back() == u' ' || name.front() == u'\t' ||
        name.back() == u'\t') {
        return false;
    }
    for (const char16_t c : name) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// None holds from the start of the text until the first valid section header; a key met in that
// state is an error.
enum class Section { None, Server, Ports, Printer, PrinterData };

// Good for one run: the line number, the collected settings and the error stay in the members, and
// run moves the settings out at the end. The label is only viewed, so its text must outlive the
// parser.
class Parser {
public:
    explicit Parser(std::string_view label) : label_(label) {}

    ParsedConfiguration run(std::string_view text) {
        if (text.size() > kMaxConfigurationBytes) {
            return fail_whole("file larger than 1 MiB");
        }
        // A UTF-8 byte order mark would otherwise become part of the first line and hide its
        // section bracket or comment sign.
        if (text.starts_with("\xEF\xBB\xBF")) {
            text.remove_prefix(3);
        }
        std::size_t start = 0;
        // The comparison includes the end of the text, so text ending in a line feed yields one
        // last empty line, which line_ ignores. For "a=1\n" start takes the values 0 and 4, then 5
        // ends the loop.
        while (start <= text.size() && error_.empty()) {
            auto end = text.find('\n', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            std::string_view line = text.substr(start, end - start);
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
            // Counted before the line is handled, so messages number lines from 1.
            ++line_number_;
            line_(line);
            start = end + 1;
        }
        if (error_.empty()) {
            finish();
        }
        ParsedConfiguration result;
        result.error = error_;
        // On failure the result keeps its default configuration; settings gathered before the bad
        // line are not handed out.
        if (error_.empty()) {
            result.config = std::move(config_);
        }
        return result;
    }

private:
    ParsedConfiguration fail_whole(const std::string& message) {
        ParsedConfiguration result;
        result.error = std::string(label_) + ": " + message;
        return result;
    }

    // Records the message but does not stop anything by itself: callers return after it, and the
    // loop in run sees error_ before taking another line. A later message never replaces the
    // first.
    void fail(const std::string& message) {
        if (error_.empty()) {
            error_ = std::string(label_) + " line " + std::to_string(line_number_) + ": " + message;
        }
    }

    // The pointer leads into the printers vector and is good only until another printer is added.
    PrinterConfig* find_printer(std::u16string_view name) {
        for (auto& p : config_.printers) {
            if (same_name(p.name, name)) return &p;
        }
        return nullptr;
    }

    void line_(std::string_view raw) {
        for (const char c : raw) {
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
                fail("control character in the line");
                return;
            }
        }
        const std::string_view line = trim(raw);
        // A comment takes a whole line. A ";" or "#" further along is part of the value.
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            return;
        }
        if (line.front() == '[') {
            section_line(line);
            return;
        }
        // Splits the raw line, not the trimmed one, so that a string value keeps its trailing
        // blanks. The first "=" divides, so a value may contain more of them but a key cannot.
        const auto eq = raw.find('=');
        if (eq == std::string_view::npos) {
            fail("expected \"key = value\" or a [section]");
            return;
        }
        const std::string_view key = trim(raw.substr(0, eq));
        const std::string_view value = raw.substr(eq + 1);
        if (key.empty()) {
            fail("empty key");
            return;
        }
        switch (section_) {
            case Section::None: fail("key outside a section"); break;
            case Section::Server: server_key(key, trim(value)); break;
            case Section::Ports: port_key(key, trim(value)); break;
            case Section::Printer: printer_key(key, trim(value)); break;
            // The one handler that gets its value untrimmed; decode_data_value decides how much to
            // trim by the form.
            case Section::PrinterData: data_key(key, value); break;
        }
    }

    void section_line(std::string_view line) {
        // A lone "[" fails here too, as its last character is not "]", which keeps the length
        // computed below from going under zero.
        if (line.back() != ']') {
            fail("section header without \"]\"");
            return;
        }
        const std::string_view inner = line.substr(1, line.size() - 2);
        // Repeated keys are looked for within one section, so that two printers can each have
        // their own Port.
        seen_keys_.clear();
        if (same_word(inner, "Server")) {
            section_ = Section::Server;
        } else if (same_word(inner, "Ports")) {
            section_ = Section::Ports;
        } else if (starts_with_word(inner, "Printer ")) {
            const std::u16string name = host::utf8_to_utf16(inner.substr(8));
            if (!valid_name_text(name) || name.find(u',') != std::u16string::npos ||
                name.find(u'\\') != std::u16string::npos) {
                fail("bad printer name");
                return;
            }
            if (find_printer(name) != nullptr) {
                fail("printer \"" + std::string(inner.substr(8)) + "\" defined twice");
                return;
            }
            config_.printers.push_back(PrinterConfig{});
            config_.printers.back().name = name;
            // An index, not a pointer, because the vector may move its elements when the next
            // printer is added.
            printer_index_ = config_.printers.size() - 1;
            section_ = Section::Printer;
        } else if (starts_with_word(inner, "PrinterData ")) {
            // The owner is not looked up yet, since its [Printer] section may come later; finish
            // does that.
            data_owner_ = host::utf8_to_utf16(inner.substr(12));
            for (const auto& owner : data_sections_) {
                if (same_name(owner.first, data_owner_)) {
                    fail("printer data section repeated");
                    return;
                }
            }
            data_sections_.emplace_back(data_owner_, line_number_);
            section_ = Section::PrinterData;
        } else {
            fail("unknown section [" + std::string(inner) + "]");
        }
    }

    // Fails on a key already seen in this section, ASCII case ignored, and otherwise remembers it.
    // Callers must return at once on false.
    bool first_time(std::string_view key) {
        for (const auto& k : seen_keys_) {
            if (same_word(k, key)) {
                fail("key \"" + std::string(key) + "\" repeated");
                return false;
            }
        }
        seen_keys_.emplace_back(key);
        return true;
    }

    void server_key(std::string_view key, std::string_view value) {
        if (!first_time(key)) return;
        const std::u16string text = host::utf8_to_utf16(value);
        if (same_word(key, "DefaultSpoolDirectory")) {
            if (!is_drive_path(text)) {
                fail("DefaultSpoolDirectory is not a drive path");
                return;
            }
            config_.spool_directory = text;
        } else if (same_word(key, "UserName")) {
            config_.user_name = text;
        } else if (same_word(key, "MachineName")) {
            config_.machine_name = text;
        } else {
            fail("unknown key \"" + std::string(key) + "\"");
        }
    }

    // Checks for duplicates against all ports read so far rather than through first_time, so a
    // port repeated under a second [Ports] header is caught as well.
    void port_key(std::string_view key, std::string_view value) {
        const std::u16string name = host::utf8_to_utf16(key);
        for (const auto& p : config_.ports) {
            if (same_name(p.name, name)) {
                fail("port \"" + std::string(key) + "\" defined twice");
                return;
            }
        }
        // These two kinds of name are already delivered to a file without a mapping, and finish
        // accepts them without looking in the port list.
        if (is_drive_path(name) || is_file_prompt_port(name)) {
            fail("port \"" + std::string(key) + "\" cannot be mapped to a device");
            return;
        }
        if (value.empty() || value.front() != '/') {
            fail("port \"" + std::string(key) + "\" needs an absolute device path");
            return;
        }
        config_.ports.push_back(PortConfig{name, std::string(value)});
    }

    void printer_key(std::string_view key, std::string_view value) {
        if (!first_time(key)) return;
        // Valid because the section becomes Printer only after section_line has added a printer
        // and set the index.
        PrinterConfig& p = config_.printers[printer_index_];
        const std::u16string text = host::utf8_to_utf16(value);
        if (same_word(key, "Port")) {
            p.port = text;
        } else if (same_word(key, "Driver")) {
            p.driver = text;
        } else if (same_word(key, "PrintProcessor")) {
            p.print_processor = text;
        } else if (same_word(key, "Datatype")) {
            p.datatype = text;
        } else if (same_word(key, "Comment")) {
            p.comment = text;
        } else if (same_word(key, "Location")) {
            p.location = text;
        } else if (same_word(key, "Attributes")) {
            const auto n = parse_u32(value);
            if (!n) {
                fail("Attributes is not a number");
                return;
            }
            p.attributes = *n;
        } else if (same_word(key, "TransmissionTimeout")) {
            const auto n = parse_u32(value);
            if (!n) {
                fail("TransmissionTimeout is not a number of seconds");
                return;
            }
            p.transmission_timeout = *n;
        } else {
            fail("unknown key \"" + std::string(key) + "\"");
        }
    }

    void data_key(std::string_view key, std::string_view value) {
        if (!first_time(key)) return;
        auto decoded = decode_data_value(value);
        if (!decoded) {
            fail("value of \"" + std::string(key) + "\" is not binary:, dword:, string: or hex(n):");
            return;
        }
        // Kept aside with its line number, so that finish can still point at the line if the owner
        // turns out not to exist.
        data_.push_back(DataLine{data_owner_, host::utf8_to_utf16(key), std::move(*decoded), line_number_});
    }

    // Runs once, after the last line and only without an earlier error. It writes error_ directly
    // because fail would add the number of the last line read, which has nothing to do with these
    // faults.
    void finish() {
        for (const auto& p : config_.printers) {
            if (p.port.empty() || p.driver.empty()) {
                error_ = std::string(label_) + ": printer \"" + host::utf16_to_utf8(p.name) +
                         "\" needs Port and Driver";
                return;
            }
            // Drive paths and "FILE:" need no entry; any other port must match a name from
            // [Ports].
            if (!is_drive_path(p.port) && !is_file_prompt_port(p.port)) {
                bool known = false;
                for (const auto& port : config_.ports) {
                    known = known || same_name(port.name, p.port);
                }
                if (!known) {
                    error_ = std::string(label_) + ": printer \"" + host::utf16_to_utf8(p.name) + "\" uses port \"" +
                             host::utf16_to_utf8(p.port) + "\", which is not in [Ports]";
                    return;
                }
            }
        }
        for (auto& line : data_) {
            // No printer is added any more at this point, so the pointer stays good. Values reach
            // their printer in the order of the text.
            PrinterConfig* p = find_printer(line.owner);
            if (p == nullptr) {
                line_number_ = line.line;
                error_ = std::string(label_) + " line " + std::to_string(line.line) + ": printer data for \"" +
                         host::utf16_to_utf8(line.owner) + "\", which is not a printer";
                return;
            }
            p->data.emplace_back(std::move(line.name), std::move(line.value));
        }
    }

    struct DataLine {
        std::u16string owner;
        std::u16string name;
        PrinterData value;
        int line;
    };

    std::string_view label_;
    std::string error_;
    int line_number_ = 0;
    Section section_ = Section::None;
    Configuration config_;
    std::size_t printer_index_ = 0;
    std::vector<std::string> seen_keys_;
    std::u16string data_owner_;
    std::vector<std::pair<std::u16string, int>> data_sections_;
    std::vector<DataLine> data_;
};

}  // namespace

// Looks at the first three characters only: an ASCII letter, a colon and either slash.
// "C:\out.prn" passes, "C:out.prn" and "C:" do not.
bool is_drive_path(std::u16string_view port) {
    return port.size() >= 3 && port[1] == u':' && (port[2] == u'\\' || port[2] == u'/') &&
           ((port[0] >= u'A' && port[0] <= u'Z') || (port[0] >= u'a' && port[0] <= u'z'));
}

bool is_file_prompt_port(std::u16string_view port) { return same_name(port, u"FILE:"); }

// Admits names that can stand as a key: "=" would end the key early, and a leading ";", "#" or "["
// would turn the line into a comment or a section header. The limit of 255 counts UTF-16 units.
bool valid_data_name(std::u16string_view name) {
    if (!valid_name_text(name) || name.size() > 255 || name.find(u'=') != std::u16string_view::npos) {
        return false;
    }
    return name.front() != u';' && name.front() != u'#' && name.front() != u'[';
}

ParsedConfiguration parse_configuration(std::string_view text, std::string_view file_label) {
    return Parser(file_label).run(text);
}

// Builds the whole text from the settings alone. The parser drops comments, so those added by hand
// are gone after a rewrite; the two lines at the top are written afresh each time.
std::string format_configuration(const Configuration& config) {
    auto utf8 = [](const std::u16string& s) { return host::utf16_to_utf8(s); };
    std::string out =
        "; The print spooler's printers, ports and printer data.\n"
        "; The spooler rewrites this file when printer data or attributes change.\n";
    // The header appears only if at least one of its keys is set. A key that is present but empty
    // is written too, which keeps it distinct from an absent one.
    if (config.spool_directory || config.user_name || config.machine_name) {
        out += "\n[Server]\n";
        if (config.spool_directory) out += "DefaultSpoolDirectory = " + utf8(*config.spool_directory) + "\n";
        if (config.user_name) out += "UserName = " + utf8(*config.user_name) + "\n";
        if (config.machine_name) out += "MachineName = " + utf8(*config.machine_name) + "\n";
    }
    if (!config.ports.empty()) {
        out += "\n[Ports]\n";
        for (const auto& port : config.ports) {
            out += utf8(port.name) + " = " + port.device + "\n";
        }
    }
    for (const auto& p : config.printers) {
        char attributes[16];
        // Ten characters and the terminating zero fit the buffer, and parse_u32 reads the "0x"
        // form back.
        std::snprintf(attributes, sizeof attributes, "0x%08X", p.attributes);
        out += "\n[Printer " + utf8(p.name) + "]\n";
        out += "Port = " + utf8(p.port) + "\n";
        out += "Driver = " + utf8(p.driver) + "\n";
        if (!p.print_processor.empty()) out += "PrintProcessor = " + utf8(p.print_processor) + "\n";
        // Written even when empty, unlike the optional keys around it, so that reading the text
        // sets the field explicitly.
        out += "Datatype = " + utf8(p.datatype) + "\n";
        out += std::string("Attributes = ") + attributes + "\n";
        if (p.transmission_timeout != 0) {
            out += "TransmissionTimeout = " + std::to_string(p.transmission_timeout) + "\n";
        }
        if (!p.comment.empty()) out += "Comment = " + utf8(p.comment) + "\n";
        if (!p.location.empty()) out += "Location = " + utf8(p.location) + "\n";
        // At most one data section per printer, as the parser refuses a second one for the same
        // owner.
        if (!p.data.empty()) {
            out += "\n[PrinterData " + utf8(p.name) + "]\n";
            for (const auto& [name, value] : p.data) {
                out += utf8(name) + " = " + encode_data_value(value) + "\n";
            }
        }
    }
    return out;
}

}  // namespace spooler

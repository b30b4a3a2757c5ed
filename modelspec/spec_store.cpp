/*
 * Parses the model file's bytes into sections of entries and looks them up by name. Each line is
 * normalised, then tried as a section header, then as an entry of the section opened last. Names
 * are upper-cased both when stored and when looked up, which is what makes lookups ignore ASCII
 * case.
 */
#include "modelspec/spec_store.h"

#include <algorithm>

#include "host/paths.h"

namespace m3::spec {
namespace {

// Takes an unsigned char so that bytes from 0x80 up do not turn negative and count as control
// characters.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool is_seven_bit(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Control characters (a stray carriage return among them) become blanks, and blanks
// at the end go; blanks at the start stay.
std::string normalise(std::string_view raw) {
    std::string line(raw);
    for (char& c : line) {
        if (is_control(static_cast<unsigned char>(c))) {
            c = ' ';
        }
    }
    const auto last = line.find_last_not_of(' ');
    // A line of blanks alone has no last character to keep and becomes empty. "a=1" followed by a
    // blank and a carriage return becomes "a=1".
    line.erase(last == std::string::npos ? 0 : last + 1);
    return line;
}

std::optional<std::string_view> section_header(std::string_view line) {
    // Three characters is the shortest header with a name, so "[]" is refused. A leading blank
    // also keeps a line from being a header.
    if (line.size() < 3 || line.front() != '[' || line.back() != ']') {
        return std::nullopt;
    }
    const std::string_view name = line.substr(1, line.size() - 2);
    if (!is_seven_bit(name)) {
        return std::nullopt;
    }
    return name;
}

}  // namespace

std::string ascii_upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::optional<std::string_view> Section::find(std::string_view key) const {
    const auto it = index_.find(ascii_upper(key));
    if (it == index_.end()) {
        return std::nullopt;
    }
    return std::string_view(entries_[it->second].value);
}

// The key must arrive upper-cased, because find looks for the upper-cased form.
bool Section::add(std::string key, std::string value) {
    if (index_.contains(key)) {
        return false;
    }
    // Index first: the size is still the new entry's position, and the key is copied before the
    // next line moves it away. Positions stay valid when the vector grows.
    index_.emplace(key, entries_.size());
    entries_.push_back(Entry{std::move(key), std::move(value)});
    return true;
}

std::optional<SpecStore> SpecStore::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    SpecStore store;
    // Points into the map, whose elements do not move when further sections are added.
    Section* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline ends at the end of the text; start then passes the size
        // and the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = normalise(text.substr(start, end - start));
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        if (const auto name = section_header(line)) {
            // A header without entries still creates a section, which SectionReader treats like an
            // absent one.
            current = &store.sections_[ascii_upper(*name)];
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos || equals == 0 || current == nullptr) {
            continue;
        }
        const std::string_view key(line.data(), equals);
        if (!is_seven_bit(key)) {
            continue;
        }
        // The split is at the first equals sign, so "A=b=c" gives key "A" and value "b=c".
        current->add(ascii_upper(key), line.substr(equals + 1));
    }
    return store;
}

const Section* SpecStore::section(std::string_view name) const {
    const auto it = sections_.find(ascii_upper(name));
    return it == sections_.end() ? nullptr : &it->second;
}

std::optional<SpecStore> load_specification(std::u16string_view drive_path) {
    const auto bytes = host::read_file(drive_path);
    if (!bytes) {
        return std::nullopt;
    }
    return SpecStore::parse(*bytes);
}

}  // namespace m3::spec

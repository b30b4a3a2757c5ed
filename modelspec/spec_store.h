#pragma once
// The parsed model file: sections of (key, value) entries, names upper-cased. It is
// built once and never changed, so any number of threads may read it at once.
//
// Line rules: control characters become blanks and trailing blanks go before a line
// is looked at; "[name]" with a non-empty 7-bit name opens a section (a repeated
// section continues the earlier one); "key=value" with a non-empty 7-bit key is an
// entry of the current section, the first occurrence of a key winning; anything else,
// and every entry before the first section, is ignored.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace m3::spec {

struct Entry {
    std::string key;  // upper-cased
    std::string value;
};

// One section's entries in file order; keys are unique within a section.
class Section {
public:
    // The value of `key` (compared without regard to ASCII case), or nullopt.
    std::optional<std::string_view> find(std::string_view key) const;
    std::span<const Entry> entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

    // Adds the entry unless the section already has the key; false when it had.
    bool add(std::string key, std::string value);

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

class SpecStore {
public:
    // The store of a file's bytes; nullopt for a file without any line (empty).
    static std::optional<SpecStore> parse(std::span<const std::uint8_t> bytes);

    // The section of `name` (without regard to ASCII case), or nullptr.
    const Section* section(std::string_view name) const;
    const std::map<std::string, Section>& sections() const { return sections_; }

private:
    std::map<std::string, Section> sections_;
};

// Reads and parses the file at a drive path; nullopt when it cannot be read or holds
// no line.
std::optional<SpecStore> load_specification(std::u16string_view drive_path);

std::string ascii_upper(std::string_view text);

}  // namespace m3::spec

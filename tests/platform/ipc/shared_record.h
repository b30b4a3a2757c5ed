#pragma once
// The record the hammer test shares: a text and a number that always belong together.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ipctest {

struct SharedRecord {
    char16_t text[255];
    std::uint32_t number;
};

// Round n: the text is n's letter repeated to a length that depends on n, the number n.
inline void fill(SharedRecord& record, std::uint32_t round) {
    const auto letter = static_cast<char16_t>(u'A' + round % 26);
    const std::size_t length = 1 + round % 254;
    for (std::size_t i = 0; i < 255; ++i) record.text[i] = i < length ? letter : u'\0';
    record.number = round;
}

inline bool consistent(const SharedRecord& record) {
    if (record.number == 0) return record.text[0] == u'\0';
    SharedRecord expected{};
    fill(expected, record.number);
    return std::memcmp(&expected, &record, sizeof record) == 0;
}

}  // namespace ipctest

#pragma once
// What the recording command library saw: every call the graphics driver made, with
// copies of the records it passed and of the bytes the real library returned.
#include <cstdint>
#include <string>
#include <vector>

namespace m3test {

struct RecordedCall {
    std::string name;
    std::vector<std::vector<std::uint8_t>> records;  // each record argument, copied
    std::vector<std::uint8_t> band;                  // CacheBandData: the band's rows
    std::int32_t result = 0;
    std::vector<std::uint8_t> returned;              // the stream pieces: the bytes returned
};

// Exported by the module as "RecordedCalls".
using RecordedCallsFn = const std::vector<RecordedCall>* (*)();

// The file name under which the real library is installed beside the recorder.
inline constexpr const char16_t* kRecordedLibrary = u"M3REAL.dll";

}  // namespace m3test

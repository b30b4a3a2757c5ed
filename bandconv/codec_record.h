#pragma once
// The record the band conversion library shares with the bi-level codec module
// RFZJBIG2.DLL (entry CMPJDLL), and the codec's status codes. Fields keep their order;
// those that hold pointers take the host's natural layout.
#include <cstdint>

namespace bandconv {

struct CodecRecord;
// Called by the codec with the record whenever its output buffer is full; it takes
// output_count bytes from the output buffer and sets output_count to 0.
using CodecFlush = void (*)(CodecRecord* record);

struct CodecRecord {
    std::uint32_t parameter_a;   // kParameterA
    std::uint32_t reserved0;
    std::uint8_t* output_buffer;
    std::uint32_t output_size;   // bytes of output_buffer
    std::uint32_t output_count;  // bytes waiting in output_buffer (set by the codec)
    const std::uint8_t* input;   // rows to encode, ceil(input_width / 8) bytes each, MSB first
    std::uint16_t input_width;   // pixels per row
    std::uint16_t input_rows;    // rows in this call
    std::uint8_t reserved1[12];
    std::uint32_t image_width;   // whole image, 16 significant bits
    std::uint32_t image_height;
    std::uint8_t* work[3];       // kCodecBufferBytes each, zero-filled before the first call
    std::uint32_t parameter_b;   // kParameterB
    std::uint32_t parameter_c;   // kParameterC: rows per coded stripe
    CodecFlush flush;
    std::uint8_t* callback_buffer;  // the output buffer again
    void* plane_state;              // the caller's bookkeeping; the codec leaves it alone
    std::uint8_t reserved2[60];
};

inline constexpr std::uint32_t kParameterA = 0x04060100;
inline constexpr std::uint32_t kParameterB = 0x00010003;
inline constexpr std::uint32_t kParameterC = 128;
inline constexpr std::uint32_t kCodecBufferBytes = 2048;

// CMPJDLL results.
enum CodecStatus : std::int32_t {
    kCodecStop = 130,
    kCodecCallAgain = 132,
    kCodecFinished = 192,
    kCodecParameterError = 193,
};

using CodecEntry = std::int32_t (*)(CodecRecord* record);
inline constexpr const char* kCodecModuleName = "RFZJBIG2.DLL";
inline constexpr const char* kCodecEntryName = "CMPJDLL";

}  // namespace bandconv

/*
 * Answers the driver's escape calls: a support query, and a private packet whose sub-code either
 * returns the instance signature or stores a shot-information block in the device instance. A
 * result of 1 means handled and 0 means unsupported or malformed.
 */
#include "escape.h"

#include <cstring>

#include "common/shot_info.h"
#include "device_instance.h"

namespace m3::gdrv {
namespace {

constexpr std::size_t kHeaderSize = 4;  // payload length and output size
constexpr std::uint16_t kSignatureLength = 2;
constexpr std::uint16_t kShotInfoLength = 2 + kShotInfoSize;

std::uint16_t read_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t private_escape(SURFOBJ* surface, std::uint32_t input_size, const std::uint8_t* input,
                             std::uint32_t real_output_size, void* output) {
    DeviceInstance* d = instance_of(surface);
    if (d == nullptr || input == nullptr || input_size < kHeaderSize) {
        return 0;
    }
    const std::uint16_t length = read_u16(input);
    const std::uint16_t output_size = read_u16(input + 2);
    // The length counts the 2-byte sub-code but not the header, so the shortest packet is 6 bytes.
    // Surplus input is accepted.
    if (length < 2 || input_size < kHeaderSize + length) {
        return 0;
    }
    const std::uint8_t* data = input + kHeaderSize + 2;
    switch (read_u16(input + kHeaderSize)) {
        case kSubSignature:
            // The header states the caller's output size; the real one must agree.
            if (length != kSignatureLength || output_size < 4 || real_output_size < 4 || output == nullptr) {
                return 0;
            }
            std::memcpy(output, &kInstanceSignature, 4);
            return 1;
        case kSubShotInfo:
            // The input is already known to hold length bytes, so this check keeps the copy below
            // inside it. A longer payload is allowed and its tail ignored.
            if (length < kShotInfoLength) {
                return 0;
            }
            std::memcpy(&d->shot_info, data, kShotInfoSize);
            return 1;
        default:
            return 0;
    }
}

}  // namespace

std::uint32_t escape(SURFOBJ* surface, std::uint32_t number, std::uint32_t input_size, const void* input,
                     std::uint32_t output_size, void* output) {
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    if (number == kEscapeQuerySupport) {
        if (bytes == nullptr || input_size < 2) {
            return 0;
        }
        // The number is read as 16 bits, low byte first: 30000 arrives as 0x30, 0x75.
        const std::uint16_t asked = read_u16(bytes);
        return asked == kEscapeQuerySupport || asked == kEscapePrivate ? 1 : 0;
    }
    if (number == kEscapePrivate) {
        return private_escape(surface, input_size, bytes, output_size, output);
    }
    return 0;
}

}  // namespace m3::gdrv

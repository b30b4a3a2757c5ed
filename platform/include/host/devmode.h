#pragma once
// The platform's device mode: a 220-byte public part in the wide-character layout every
// printer driver shares, followed by dmDriverExtra bytes that belong to the driver. The
// host layer reads only the public part and carries the driver's bytes unread.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace host {

// Bits of dmFields: which public fields a device mode sets.
enum : std::uint32_t {
    kDmOrientation = 0x00000001,
    kDmPaperSize = 0x00000002,
    kDmPaperLength = 0x00000004,
    kDmPaperWidth = 0x00000008,
    kDmScale = 0x00000010,
    kDmCopies = 0x00000100,
    kDmDefaultSource = 0x00000200,
    kDmPrintQuality = 0x00000400,
    kDmColor = 0x00000800,
    kDmDuplex = 0x00001000,
    kDmYResolution = 0x00002000,
    kDmCollate = 0x00008000,
    kDmMediaType = 0x02000000,
};

#pragma pack(push, 1)

// The public part, 220 bytes, in the platform's field order and widths.
struct PublicDevmode {
    char16_t dmDeviceName[32];
    std::uint16_t dmSpecVersion;
    std::uint16_t dmDriverVersion;
    std::uint16_t dmSize;
    std::uint16_t dmDriverExtra;
    std::uint32_t dmFields;
    std::int16_t dmOrientation;
    std::int16_t dmPaperSize;
    std::int16_t dmPaperLength;
    std::int16_t dmPaperWidth;
    std::int16_t dmScale;
    std::int16_t dmCopies;
    std::int16_t dmDefaultSource;
    std::int16_t dmPrintQuality;
    std::int16_t dmColor;
    std::int16_t dmDuplex;
    std::int16_t dmYResolution;
    std::int16_t dmTTOption;
    std::int16_t dmCollate;
    char16_t dmFormName[32];
    std::uint16_t dmLogPixels;
    std::uint32_t dmBitsPerPel;
    std::uint32_t dmPelsWidth;
    std::uint32_t dmPelsHeight;
    std::uint32_t dmNup;
    std::uint32_t dmDisplayFrequency;
    std::uint32_t dmICMMethod;
    std::uint32_t dmICMIntent;
    std::uint32_t dmMediaType;
    std::uint32_t dmDitherType;
    std::uint32_t dmReserved1;
    std::uint32_t dmReserved2;
    std::uint32_t dmPanningWidth;
    std::uint32_t dmPanningHeight;
};

#pragma pack(pop)

inline constexpr std::uint16_t kPublicDevmodeSize = 220;

static_assert(sizeof(PublicDevmode) == kPublicDevmodeSize);
static_assert(offsetof(PublicDevmode, dmDeviceName) == 0);
static_assert(offsetof(PublicDevmode, dmSpecVersion) == 64);
static_assert(offsetof(PublicDevmode, dmDriverVersion) == 66);
static_assert(offsetof(PublicDevmode, dmSize) == 68);
static_assert(offsetof(PublicDevmode, dmDriverExtra) == 70);
static_assert(offsetof(PublicDevmode, dmFields) == 72);
static_assert(offsetof(PublicDevmode, dmOrientation) == 76);
static_assert(offsetof(PublicDevmode, dmPaperSize) == 78);
static_assert(offsetof(PublicDevmode, dmPaperLength) == 80);
static_assert(offsetof(PublicDevmode, dmPaperWidth) == 82);
static_assert(offsetof(PublicDevmode, dmScale) == 84);
static_assert(offsetof(PublicDevmode, dmCopies) == 86);
static_assert(offsetof(PublicDevmode, dmDefaultSource) == 88);
static_assert(offsetof(PublicDevmode, dmPrintQuality) == 90);
static_assert(offsetof(PublicDevmode, dmColor) == 92);
static_assert(offsetof(PublicDevmode, dmDuplex) == 94);
static_assert(offsetof(PublicDevmode, dmYResolution) == 96);
static_assert(offsetof(PublicDevmode, dmCollate) == 100);
static_assert(offsetof(PublicDevmode, dmMediaType) == 196);

// A whole device mode as the host hands it to a driver and back: the public part and
// the driver's bytes behind it, in one block of their own.
class Devmode {
public:
    // A zeroed public part and no driver bytes.
    Devmode() : bytes_(sizeof(PublicDevmode)) {}
    // A driver's record: it begins with the public part, as its member `Public`.
    template <typename Record>
        requires std::is_trivially_copyable_v<Record> &&
                 std::is_same_v<std::remove_cv_t<decltype(Record::Public)>, PublicDevmode>
    Devmode(const Record& record)  // NOLINT(google-explicit-constructor): a driver's record is a device mode
        : bytes_(sizeof(Record)) {
        static_assert(offsetof(Record, Public) == 0, "a device mode begins with its public part");
        std::memcpy(bytes_.data(), &record, sizeof(Record));
    }

    const PublicDevmode& public_part() const { return *reinterpret_cast<const PublicDevmode*>(bytes_.data()); }
    std::span<const std::byte> bytes() const { return bytes_; }
    // The block a driver reads and corrects in place.
    void* data() { return bytes_.data(); }

    // The device mode as a driver's record of the caller's knowing; bytes the block does
    // not have read as zero.
    template <typename Record>
        requires std::is_trivially_copyable_v<Record>
    Record as() const {
        Record record{};
        std::memcpy(&record, bytes_.data(), std::min(sizeof(Record), bytes_.size()));
        return record;
    }

private:
    std::vector<std::byte> bytes_;
};

}  // namespace host

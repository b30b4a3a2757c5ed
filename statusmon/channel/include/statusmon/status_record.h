/*
 * Lays out the memory block that two processes map at once, so its byte positions are a contract
 * between them. Packing is set to 1 and the gaps are written out as fields, which leaves the
 * compiler none to add. The assertions below stop the build if a field moves.
 */
#pragma once
// The status channel's shared record: 1,088 bytes, little-endian, at fixed offsets.
#include <cstddef>
#include <cstdint>

namespace statusmon {

// Values for StatusRecord::Command, which holds one command at a time; a new one overwrites the
// last.
enum : std::int16_t {
    STATUS_CMD_NONE = 0,
    STATUS_CMD_CANCEL = 1000,
    STATUS_CMD_RETRY = 1001,
    STATUS_CMD_CLOSE = 1002,
};

inline constexpr std::size_t kDocumentNameUnits = 255;

#pragma pack(push, 1)
// The text fields start at 36, and 36 + 255 * 2 = 546 is where DocumentName starts. Inserting or
// resizing a field moves those after it for both sides.
struct StatusRecord {
    std::uint8_t Identifier[16];
    std::int16_t Command;
    std::uint8_t padding1[2];
    std::uint32_t MonitorAlive;
    std::uint32_t ButtonEnabled;
    std::uint32_t WriterActive;
    std::uint32_t reserved1;                  // the writer's: bytes it has delivered
    char16_t reserved_text[kDocumentNameUnits];  // the writer's: its progress as text
    char16_t DocumentName[kDocumentNameUnits];
    std::uint32_t reserved2;
    std::uint16_t reserved3;
    std::uint16_t reserved4;
    std::uint32_t Offline;
    std::uint8_t reserved_bytes1[5];
    std::uint8_t padding2;
    std::uint16_t reserved_words[3];
    std::uint8_t reserved_bytes2[2];
    std::uint8_t padding3[2];
    std::uint32_t StatusCode;
};
#pragma pack(pop)

static_assert(sizeof(StatusRecord) == 1088);
static_assert(offsetof(StatusRecord, Command) == 16);
static_assert(offsetof(StatusRecord, MonitorAlive) == 20);
static_assert(offsetof(StatusRecord, ButtonEnabled) == 24);
static_assert(offsetof(StatusRecord, WriterActive) == 28);
static_assert(offsetof(StatusRecord, reserved_text) == 36);
static_assert(offsetof(StatusRecord, DocumentName) == 546);
static_assert(offsetof(StatusRecord, reserved2) == 1056);
static_assert(offsetof(StatusRecord, Offline) == 1064);
static_assert(offsetof(StatusRecord, reserved_bytes1) == 1068);
static_assert(offsetof(StatusRecord, reserved_words) == 1074);
static_assert(offsetof(StatusRecord, reserved_bytes2) == 1080);
static_assert(offsetof(StatusRecord, StatusCode) == 1084);

}  // namespace statusmon

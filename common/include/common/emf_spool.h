#pragma once
// The job files of the metafile modes, as the graphics driver writes them and the
// playback module reads them back: the spool file "VQE%05d.SPL" (a header with the
// document and port names, then per page a metafile record, an optional device-mode
// record and an end-of-page record), the shadow file "VQE%05d.SHD" (a 120-byte header
// of item offsets, then the items), and the 268-byte hand-off record. All integers are
// little-endian u32; strings are UTF-16 with a terminating zero.
#include "common/record_layout.h"

namespace m3 {

// --- Spool file ---
inline constexpr std::uint32_t kSpoolVersion = 0;
inline constexpr std::uint32_t kSpoolDocumentNameOffset = 16;
inline constexpr std::size_t kSpoolFixedHeaderSize = 16;

#pragma pack(push, 1)
struct SpoolFileHeader {
    std::uint32_t Version;
    std::uint32_t HeaderSize;          // with both strings
    std::uint32_t DocumentNameOffset;  // 16
    std::uint32_t OutputNameOffset;    // 0 when the printer has no port name
};

struct SpoolRecordHeader {
    std::uint32_t Type;
    std::uint32_t Size;  // bytes of data after this header
};
#pragma pack(pop)

static_assert(sizeof(SpoolFileHeader) == kSpoolFixedHeaderSize);
static_assert(sizeof(SpoolRecordHeader) == 8);

enum : std::uint32_t {
    kSpoolRecordDevmode = 3,
    kSpoolRecordPageMetafile = 12,
    kSpoolRecordEndOfPage = 13,
};

// --- Shadow file ---
inline constexpr std::size_t kShadowHeaderSize = 120;

// Header offsets of the u32 item offsets (and the two values set at the document's end).
enum : std::size_t {
    kShadowNotifyName = 20,
    kShadowUserName = 24,
    kShadowDocumentName = 28,
    kShadowOutputName = 32,
    kShadowPrinterName = 36,
    kShadowDriverName = 40,
    kShadowDevmode = 44,
    kShadowPrintProcessor = 48,
    kShadowDatatype = 52,
    kShadowSubmitted = 60,  // 16-byte system time, UTC
    kShadowSpoolSize = 84,
    kShadowMachineName = 112,
};
inline constexpr std::size_t kSystemTimeSize = 16;

// --- Hand-off record ---
inline constexpr std::size_t kHandoffDirectorySize = 260;
inline constexpr std::uint32_t kHandoffFlagDefault = 0x1;
inline constexpr std::uint32_t kHandoffFlagPrintedToFile = 0x10;

#pragma pack(push, 1)
struct MetafileHandoff {
    std::uint32_t JobId;
    std::uint32_t Flags;
    char SpoolBaseDirectory[kHandoffDirectorySize];  // ANSI code page, zero-terminated
};
#pragma pack(pop)

inline constexpr std::size_t kMetafileHandoffSize = 268;
static_assert(sizeof(MetafileHandoff) == kMetafileHandoffSize);
M3_ASSERT_OFFSET(MetafileHandoff, Flags, 4);
M3_ASSERT_OFFSET(MetafileHandoff, SpoolBaseDirectory, 8);

// The playback module's entry: (hand-off record, 0).
using QZWPrintEMFFn = int (*)(const MetafileHandoff* handoff, std::uintptr_t reserved);

}  // namespace m3

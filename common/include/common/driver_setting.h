#pragma once
// DriverSetting: the driver's identity and limits from the model file; 654 bytes,
// packed. Texts are zero-terminated, in the ANSI code page.
#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
struct DriverSetting {
    std::int16_t PrinterKind;
    char VersionInfo[64];
    char PrinterID[64];  // model prefix of the sibling module names
    char ModelName[64];
    char PortName[64];
    char DeviceName[64];
    char DriverName[64];
    char LogFileName[256];
    std::int16_t LogOut;
    std::uint16_t DriverVersion;
    std::int16_t MinCopies;
    std::int16_t MaxCopies;
    std::int16_t DefaultDPI;
    std::int16_t DefaultInchMM;
};
#pragma pack(pop)

inline constexpr std::size_t kDriverSettingSize = 654;
static_assert(sizeof(DriverSetting) == kDriverSettingSize);
M3_ASSERT_OFFSET(DriverSetting, VersionInfo, 2);
M3_ASSERT_OFFSET(DriverSetting, PrinterID, 66);
M3_ASSERT_OFFSET(DriverSetting, ModelName, 130);
M3_ASSERT_OFFSET(DriverSetting, PortName, 194);
M3_ASSERT_OFFSET(DriverSetting, DeviceName, 258);
M3_ASSERT_OFFSET(DriverSetting, DriverName, 322);
M3_ASSERT_OFFSET(DriverSetting, LogFileName, 386);
M3_ASSERT_OFFSET(DriverSetting, LogOut, 642);
M3_ASSERT_OFFSET(DriverSetting, DriverVersion, 644);
M3_ASSERT_OFFSET(DriverSetting, MinCopies, 646);
M3_ASSERT_OFFSET(DriverSetting, MaxCopies, 648);
M3_ASSERT_OFFSET(DriverSetting, DefaultDPI, 650);
M3_ASSERT_OFFSET(DriverSetting, DefaultInchMM, 652);

// The specification library's export that fills it: 0 success, -1 failure.
using GetDriverSettingFn = int (*)(DriverSetting*);

}  // namespace m3

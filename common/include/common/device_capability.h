#pragma once
// DeviceCapability: the answers to the operating system's device-capability queries,
// with the lengths of nine lists; 88 bytes, packed. GetDeviceCapability writes every
// field, writes the list references as 0 and leaves the 2-byte gaps as they were.
#include "common/name_slot.h"
#include "common/record_layout.h"

namespace m3 {

#pragma pack(push, 1)
struct DeviceCapability {
    std::int16_t Copies;
    std::int16_t Duplex;
    std::int16_t TrueType;
    std::int16_t Orientation;  // degrees landscape is turned from portrait
    std::int16_t Collate;
    std::uint8_t Gap0[2];
    std::int16_t FiledePendenciesNum;
    std::uint8_t Gap1[2];
    std::uint32_t FiledePendenciesList;
    std::int16_t PaperNamesNum;
    std::uint8_t Gap2[2];
    std::uint32_t PaperNamesList;
    std::int16_t PapersNum;
    std::uint8_t Gap3[2];
    std::uint32_t PapersList;
    std::int16_t PaperSizeNum;
    std::uint8_t Gap4[2];
    std::uint32_t PaperSizeList;
    std::int16_t EnumResolutionsNum;
    std::uint8_t Gap5[2];
    std::uint32_t EnumResolutionsList;
    std::int16_t ColorDevice;
    std::int16_t EMFCompliant;
    std::int16_t BinsNum;
    std::uint8_t Gap6[2];
    std::uint32_t BinsList;
    std::int16_t BinNamesNum;
    std::uint8_t Gap7[2];
    std::uint32_t BinNamesList;
    std::int16_t NupNum;
    std::uint8_t Gap8[2];
    std::uint32_t NupList;
    std::int16_t DataTypeNum;
    std::uint8_t Gap9[2];
    std::uint32_t DataTypeList;
};

// An item of the paper-size list (width, length) and of the resolution list (x, y).
struct ShortPair {
    std::int16_t first;
    std::int16_t second;
};
#pragma pack(pop)

inline constexpr std::size_t kDeviceCapabilitySize = 88;
static_assert(sizeof(DeviceCapability) == kDeviceCapabilitySize);
static_assert(sizeof(ShortPair) == 4);
M3_ASSERT_OFFSET(DeviceCapability, Copies, 0);
M3_ASSERT_OFFSET(DeviceCapability, Duplex, 2);
M3_ASSERT_OFFSET(DeviceCapability, TrueType, 4);
M3_ASSERT_OFFSET(DeviceCapability, Orientation, 6);
M3_ASSERT_OFFSET(DeviceCapability, Collate, 8);
M3_ASSERT_OFFSET(DeviceCapability, Gap0, 10);
M3_ASSERT_OFFSET(DeviceCapability, FiledePendenciesNum, 12);
M3_ASSERT_OFFSET(DeviceCapability, FiledePendenciesList, 16);
M3_ASSERT_OFFSET(DeviceCapability, PaperNamesNum, 20);
M3_ASSERT_OFFSET(DeviceCapability, PaperNamesList, 24);
M3_ASSERT_OFFSET(DeviceCapability, PapersNum, 28);
M3_ASSERT_OFFSET(DeviceCapability, PapersList, 32);
M3_ASSERT_OFFSET(DeviceCapability, PaperSizeNum, 36);
M3_ASSERT_OFFSET(DeviceCapability, PaperSizeList, 40);
M3_ASSERT_OFFSET(DeviceCapability, EnumResolutionsNum, 44);
M3_ASSERT_OFFSET(DeviceCapability, EnumResolutionsList, 48);
M3_ASSERT_OFFSET(DeviceCapability, ColorDevice, 52);
M3_ASSERT_OFFSET(DeviceCapability, EMFCompliant, 54);
M3_ASSERT_OFFSET(DeviceCapability, BinsNum, 56);
M3_ASSERT_OFFSET(DeviceCapability, BinsList, 60);
M3_ASSERT_OFFSET(DeviceCapability, BinNamesNum, 64);
M3_ASSERT_OFFSET(DeviceCapability, BinNamesList, 68);
M3_ASSERT_OFFSET(DeviceCapability, NupNum, 72);
M3_ASSERT_OFFSET(DeviceCapability, NupList, 76);
M3_ASSERT_OFFSET(DeviceCapability, DataTypeNum, 80);
M3_ASSERT_OFFSET(DeviceCapability, DataTypeList, 84);

// The specification library's exports: the record, then its nine lists.
// 0 success, -1 failure.
using GetDeviceCapabilityFn = int (*)(DeviceCapability*);
using EnumNameSlotsFn = int (*)(std::int32_t count, NameSlot* items);
using EnumShortsFn = int (*)(std::int32_t count, std::int16_t* items);
using EnumShortPairsFn = int (*)(std::int32_t count, ShortPair* items);
using EnumFiledePendenciesFn = EnumNameSlotsFn;
using EnumPaperNamesFn = EnumNameSlotsFn;
using EnumPapersFn = EnumShortsFn;
using EnumPaperSizeFn = EnumShortPairsFn;
using EnumResolutionsFn = EnumShortPairsFn;
using EnumBinsFn = EnumShortsFn;
using EnumBinNamesFn = EnumNameSlotsFn;
using EnumNupFn = EnumShortsFn;
using EnumDataTypeFn = EnumNameSlotsFn;

}  // namespace m3

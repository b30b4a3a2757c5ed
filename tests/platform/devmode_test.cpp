// A device mode as the host carries it: the public part and the driver's bytes behind it
// go to the driver and come back whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "host/devmode.h"

namespace {

#pragma pack(push, 1)
// Packing to one byte puts Private directly behind Public with no padding, so the record is
// exactly the public size plus 6 and can be compared byte by byte.
struct SmallDriverMode {
    host::PublicDevmode Public;
    std::uint8_t Private[6];
};
// Same public part with four more private bytes, for reading a record back as a longer one.
struct LargerDriverMode {
    host::PublicDevmode Public;
    std::uint8_t Private[10];
};
#pragma pack(pop)

SmallDriverMode sample() {
    SmallDriverMode mode{};
    mode.Public.dmSize = host::kPublicDevmodeSize;
    mode.Public.dmDriverExtra = sizeof mode.Private;
    mode.Public.dmPaperSize = 43;
    // Fills A0 to A5, a different value in each place, so a shifted or shortened copy shows.
    for (std::uint8_t i = 0; i < sizeof mode.Private; ++i) mode.Private[i] = static_cast<std::uint8_t>(0xA0 + i);
    return mode;
}

TEST(Devmode, CarriesTheDriversBytesWithThePublicPart) {
    const SmallDriverMode mode = sample();
    const host::Devmode carried = mode;
    ASSERT_EQ(carried.bytes().size(), sizeof mode);
    EXPECT_EQ(std::memcmp(carried.bytes().data(), &mode, sizeof mode), 0);
    EXPECT_EQ(carried.public_part().dmPaperSize, 43);
    EXPECT_EQ(carried.public_part().dmDriverExtra, sizeof mode.Private);
}

TEST(Devmode, WhatTheDriverCorrectsInPlaceComesBack) {
    host::Devmode carried = sample();
    // data() gives the carried bytes themselves for writing, as a driver would receive them; the
    // edits are then read back through as().
    auto* in_driver = static_cast<SmallDriverMode*>(carried.data());
    in_driver->Public.dmPaperSize = 9;
    in_driver->Private[5] = 0x55;
    const SmallDriverMode back = carried.as<SmallDriverMode>();
    EXPECT_EQ(back.Public.dmPaperSize, 9);
    EXPECT_EQ(back.Private[0], 0xA0);
    EXPECT_EQ(back.Private[5], 0x55);
}

TEST(Devmode, ALargerRecordReadsTheMissingBytesAsZero) {
    const host::Devmode carried = sample();
    const LargerDriverMode larger = carried.as<LargerDriverMode>();
    EXPECT_EQ(larger.Public.dmPaperSize, 43);
    EXPECT_EQ(larger.Private[5], 0xA5);
    // Runs over indices 6 to 9, the bytes that the six-byte original never had.
    for (std::size_t i = sizeof(SmallDriverMode::Private); i < sizeof larger.Private; ++i) {
        EXPECT_EQ(larger.Private[i], 0) << i;
    }
}

}  // namespace

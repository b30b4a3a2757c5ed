/*
 * Pins the text and byte layouts of a Guid, then the version and variant bits and distinctness of
 * generated ones.
 */
#include "ipc/guid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Guid, FormatsFieldsInOrderLowerCaseWithoutBraces) {
    ipc::Guid g{0x0A1B2C3D, 0x4E5F, 0x0607, {0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67}};
    EXPECT_EQ(ipc::format_guid(g), "0a1b2c3d-4e5f-0607-89ab-cdef01234567");
}

TEST(Guid, SixteenByteFormIsLittleEndianFieldsThenBytes) {
    // Written low byte first, 0x04030201 gives 1, 2, 3, 4, so the whole sequence counts from 1 to
    // 16.
    ipc::Guid g{0x04030201, 0x0605, 0x0807, {9, 10, 11, 12, 13, 14, 15, 16}};
    const auto bytes = ipc::to_bytes(g);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], i + 1) << i;
    EXPECT_EQ(ipc::guid_from_bytes(bytes), g);
}

TEST(Guid, NewOnesAreRandomVersionFourAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const auto g = ipc::new_guid();
        EXPECT_EQ(g.data3 >> 12, 4);
        EXPECT_EQ(g.data4[0] & 0xC0, 0x80);
        seen.insert(ipc::format_guid(g));
    }
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace

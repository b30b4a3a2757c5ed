/*
 * Checks how module file names are built from role numbers and from a driver path, and what a
 * lookup does without a specification library. The name tests compare optional strings, so a
 * refusal (nullopt) and a success with an empty name stay distinct. The last test compares record
 * layouts measured by a C function with the C++ declarations.
 */
#include <gtest/gtest.h>

#include "common/module_names.h"
#include "host/message_box.h"

#include "common/band_info.h"
#include "common/image_proc_param.h"

// C linkage is needed to match the unmangled name of the C definition. The caller supplies room
// for seven values.
extern "C" void m3_records_c_layout(std::size_t out[7]);

namespace {

struct RoleCase {
    int role;
    std::optional<std::u16string> name;
};

class ModuleNameTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(ModuleNameTest, FormatsTheRoleWithThePrefix) {
    EXPECT_EQ(m3::format_module_name(GetParam().role, u"M3"), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Roles, ModuleNameTest,
    ::testing::Values(RoleCase{0, u"M3KVGC2K.DLL"}, RoleCase{1, u"M3KVUC2K.DLL"},
                      RoleCase{2, u"M3KVUI2K.DLL"}, RoleCase{3, u"M3KVRC32.DLL"},
                      RoleCase{4, u"M3KVCA.DLL"}, RoleCase{5, u"M3KVEM.DLL"},
                      RoleCase{6, std::nullopt}, RoleCase{7, std::nullopt},
                      RoleCase{8, u"M3KV.HLP"}, RoleCase{9, u"M3KV2K.INI"},
                      RoleCase{10, u"M3KVCMD.dll"},
                      // above 10: success without a name
                      RoleCase{11, u""}, RoleCase{500, u""}, RoleCase{-1, std::nullopt}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the minus sign of -1 has to
        // be replaced.
        return info.param.role < 0 ? std::string("negative") : "role" + std::to_string(info.param.role);
    });

TEST(SpecLibraryName, TakesThePrefixAfterTheLastBackslash) {
    EXPECT_EQ(m3::spec_library_name(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\M3KVGC2K.DLL"),
              u"M3KVSPEC.DLL");
    // Only the two characters after the last backslash are kept: "XY" plus "KVSPEC.DLL".
    EXPECT_EQ(m3::spec_library_name(u"C:\\drv\\XYcopy.dll"), u"XYKVSPEC.DLL");
    EXPECT_EQ(m3::spec_library_name(u"M3KVGC2K.DLL"), std::nullopt);  // no backslash
    EXPECT_EQ(m3::spec_library_name(u"C:\\drv\\M"), std::nullopt);    // one character
}

TEST(ModelPrefix, WithoutASpecificationLibraryShowsTheMessageAndFails) {
    // The host keeps a record of shown boxes, so it is emptied first to make the count below cover
    // this lookup alone.
    host::clear_shown_message_boxes();
    EXPECT_EQ(m3::lookup_module_name(4, nullptr), std::nullopt);
    const auto shown = host::shown_message_boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"hSpecDll is NULL");
    EXPECT_EQ(shown[0].type, host::kMbOk);
}

TEST(Records, PlainCDeclarationsMatchTheLayout) {
    std::size_t c[7];
    m3_records_c_layout(c);
    // The order of the indexes is fixed by the C function: 0 to 2 describe BandInfo, 3 to 6
    // ImageProcParam. Bits follows 20 bytes of smaller fields, so a build with 8-byte pointers
    // pads it to offset 24.
    EXPECT_EQ(c[0], offsetof(m3::BandInfo, Bits));
    EXPECT_EQ(c[1], offsetof(m3::BandInfo, ClipRows));
    EXPECT_EQ(c[2], sizeof(m3::BandInfo));
    EXPECT_EQ(c[3], offsetof(m3::ImageProcParam, Capacity));
    EXPECT_EQ(c[4], offsetof(m3::ImageProcParam, SourceFormat));
    EXPECT_EQ(c[5], offsetof(m3::ImageProcParam, ShotInfo));
    EXPECT_EQ(c[6], sizeof(m3::ImageProcParam));
}

}  // namespace

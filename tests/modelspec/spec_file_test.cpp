/*
 * Checks how the model file's path is derived from the library's own path, and that a library
 * without a known path still gets a usable object that simply has no store.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "modelspec/spec_file.h"

namespace {

using m3::spec::specification_path;

struct PathCase {
    std::u16string module;
    // Empty when no path can be derived from the module path.
    std::optional<std::u16string> model_file;
};

class SpecificationPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SpecificationPathTest, LiesBesideTheLibraryWithItsName) {
    EXPECT_EQ(specification_path(GetParam().module), GetParam().model_file);
}

// Only the last extension is replaced, so model.v2.dll becomes model.v2.ini, and a name without
// one gains .ini. The last path has 3 + 260 + 13 = 276 characters.
INSTANTIATE_TEST_SUITE_P(
    Paths, SpecificationPathTest,
    ::testing::Values(
        PathCase{u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\M3KVSPEC.DLL",
                 u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\M3KVSPEC.ini"},
        PathCase{u"C:\\drivers\\XYKVSPEC.DLL", u"C:\\drivers\\XYKVSPEC.ini"},
        PathCase{u"C:\\drivers\\model.v2.dll", u"C:\\drivers\\model.v2.ini"},
        PathCase{u"C:\\drivers\\NOEXT", u"C:\\drivers\\NOEXT.ini"},
        PathCase{u"", std::nullopt},
        // Longer than the platform's module paths: the platform would have cut it.
        PathCase{u"C:\\" + std::u16string(260, u'd') + u"\\M3KVSPEC.DLL", std::nullopt}));

TEST(SpecFileTest, WithoutAModulePathThereIsNoStore) {
    const auto file = m3::spec::SpecFile::attach(std::nullopt);
    // The object itself must exist; the missing model file shows only as a null store.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->store(), nullptr);
}

}  // namespace

// m3specdump stages a library given by host path, with the model file beside it (its
// name in any letter case), into a temporary root of its own and removes that root
// again; a path that is no file, or no temporary folder to stage in, is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

struct StagingCase {
    const char* name;
    bool library;                          // the library is copied into the folder
    std::optional<std::string> model_file; // the model file beside it, under this name
    bool temp_folder;                      // TMPDIR names a folder that exists
    int status;
    const char* shown;  // in standard output, or in standard error when the run fails
};

class Staging : public m3test::ToolRunTest, public ::testing::WithParamInterface<StagingCase> {
protected:
    Staging() : ToolRunTest("specdump-test") {}
};

TEST_P(Staging, LoadsFromAFolderOfItsOwnAndLeavesNothingBehind) {
    const StagingCase& c = GetParam();
    const fs::path library = dir / "lib" / "M3KVSPEC.DLL";
    fs::create_directories(library.parent_path());
    if (c.library) fs::copy_file(M3KVSPEC_LIBRARY, library);
    if (c.model_file) fs::copy_file(M3KVSPEC_MODEL_FILE, library.parent_path() / *c.model_file);
    // The temporary folder the staging root is made in, empty before and after the run.
    const fs::path temp = dir / "tmp";
    if (c.temp_folder) fs::create_directories(temp);

    m3test::RunOptions options;
    options.environment = {"TMPDIR=" + temp.string()};
    options.in_test_folder = true;
    const m3test::RunResult r = run_program({M3SPECDUMP_PROGRAM, library.string()}, options);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const std::string& where = c.status == 2 ? r.err : r.out;
    EXPECT_NE(where.find(c.shown), std::string::npos) << where;
    if (c.temp_folder) {
        EXPECT_TRUE(fs::is_empty(temp)) << fs::directory_iterator(temp)->path();
    }
    // Nothing staged in the working folder either.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "lib" || name == "tmp" || name == "stdout" || name == "stderr") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Specdump, Staging,
    ::testing::Values(
        StagingCase{"with_model_file", true, "M3KVSPEC.ini", true, 0, "EnumPaperInfo (10 items): 0 (ok)"},
        StagingCase{"model_file_in_other_case", true, "m3kvspec.INI", true, 0, "Model file "},
        StagingCase{"without_model_file", true, std::nullopt, true, 1, "No model file beside the library"},
        StagingCase{"no_library", false, std::nullopt, true, 2, "no such file: "},
        StagingCase{"no_temporary_folder", true, "M3KVSPEC.ini", false, 2, "no temporary folder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

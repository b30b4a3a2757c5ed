/*
 * Checks how drive-letter paths are split into parts, mapped to host files and back, and kept
 * inside a root directory. Splitting works on text alone and runs from a table of cases. The
 * mapping, link and file tests first build a TempRoot and then lay out directories, links and
 * files below it, since to_host_path, read_file and write_file are given no root and yet work on
 * that tree. Failures show as an empty optional or false, with the reason left in
 * host::last_error().
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/last_error.h"
#include "host/paths.h"
#include "support/temp_root.h"

namespace fs = std::filesystem;

namespace {

TEST(Paths, SystemAndDriverDirectories) {
    EXPECT_EQ(host::system_directory(), u"C:\\WINDOWS\\system32");
    EXPECT_EQ(host::driver_directory(), u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\");
}

struct SplitCase {
    const char16_t* path;
    const char16_t* drive;
    const char16_t* directory;
    const char16_t* name;
    const char16_t* extension;
};

class SplitPathTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTest, SplitsLikeTheRuntimeLibrary) {
    const auto c = GetParam();
    const auto parts = host::split_path(c.path);
    EXPECT_EQ(parts.drive, c.drive);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.extension, c.extension);
}

// The last case pins both searches to the final separator: the directory ends at the last
// backslash, so the dot in "a.b" is not taken for an extension, and "file.tar.gz" divides at its
// last dot into "file.tar" and ".gz". "D:name" shows that a drive can stand without a directory.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTest,
    ::testing::Values(
        SplitCase{u"C:\\WINDOWS\\system32\\M3KVCMD.dll", u"C:", u"\\WINDOWS\\system32\\", u"M3KVCMD", u".dll"},
        SplitCase{u"M3KVSPEC.DLL", u"", u"", u"M3KVSPEC", u".DLL"},
        SplitCase{u"D:name", u"D:", u"", u"name", u""},
        SplitCase{u"C:\\a.b\\file.tar.gz", u"C:", u"\\a.b\\", u"file.tar", u".gz"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Paths, DrivePathsMapIntoTheRootCaseInsensitively) {
    m3test::TempRoot root;
    root.write_file("C/Data", "Model.INI", "x");
    const auto p = host::to_host_path(u"c:\\DATA\\model.ini");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, root.path() / "C" / "Data" / "Model.INI");
    // The way back gives the spelling found on disk, not the one asked for: "c:\DATA\model.ini"
    // returns as "C:\Data\Model.INI".
    EXPECT_EQ(host::to_drive_path(*p).value(), u"C:\\Data\\Model.INI");
}

TEST(Paths, ClimbingOutOfTheDriveIsRefused) {
    m3test::TempRoot root;
    EXPECT_FALSE(host::to_host_path(u"C:\\..\\outside").has_value());
    EXPECT_EQ(host::last_error(), host::kErrorAccessDenied);
    // Depth counts step by step: "a" goes down to 1, the first ".." returns to 0 and the second
    // would leave the drive. The next path stops at 0 and is accepted.
    EXPECT_FALSE(host::to_host_path(u"C:\\a\\..\\..\\b").has_value());
    EXPECT_TRUE(host::to_host_path(u"C:\\a\\..\\b").has_value());
    EXPECT_FALSE(host::to_host_path(u"relative\\path").has_value());
    // The explicit length of 6 keeps the embedded null and the "b" after it. Without it the string
    // would end at "C:\a", an acceptable path, and the check would test nothing.
    EXPECT_FALSE(host::to_host_path(std::u16string(u"C:\\a\0b", 6)).has_value());
}

TEST(Paths, LinksOutOfTheRootAreRefused) {
    m3test::TempRoot root;
    fs::create_directories(root.path() / "C");
    fs::create_symlink("/etc", root.path() / "C" / "etc");
    // This path holds no "..", so looking at its text alone would let it through; the link has to
    // be resolved to refuse it.
    EXPECT_FALSE(host::to_host_path(u"C:\\etc\\passwd").has_value());
    EXPECT_FALSE(host::read_file(u"C:\\etc\\passwd").has_value());
}

// The rule on host paths that the tools apply to a whole root before they copy it.
TEST(Paths, StaysInsideResolvesEveryLink) {
    m3test::TempRoot root;
    const fs::path c = root.path() / "C";
    fs::create_directories(c / "dir");
    fs::create_directories(root.path().parent_path() / "sibling-of-root");
    fs::create_symlink("/etc", c / "etc");
    fs::create_symlink("dir", c / "inner");
    // A relative link resolves from the directory holding it, so from C the target is a neighbour
    // of the root whose name is the root's plus "x". Comparing paths as plain strings would take
    // it for inside, because the root's path is a prefix of it.
    fs::create_symlink("../../" + root.path().filename().string() + "x", c / "prefix");
    struct Case {
        fs::path path;
        bool inside;
    };
    // Paths whose last part does not exist still get an answer: "inner/missing.ini" follows the
    // link to "dir" and counts as inside.
    for (const Case& k : {Case{c / "dir", true}, Case{c / "inner" / "missing.ini", true}, Case{c / "new", true},
                          Case{c / "etc", false}, Case{c / "etc" / "passwd", false},
                          Case{c / ".." / ".." / "sibling-of-root", false}, Case{c / "prefix", false}}) {
        EXPECT_EQ(host::stays_inside(root.path(), k.path), k.inside) << k.path;
    }
    // This directory lies beside the root, not in it, so it is removed here by hand.
    fs::remove_all(root.path().parent_path() / "sibling-of-root");
}

TEST(Paths, WriteReplacesWholeFilesAndReadReturnsThem) {
    m3test::TempRoot root;
    fs::create_directories(root.path() / "C" / "out");
    const std::string data = "stream";
    ASSERT_TRUE(host::write_file(u"C:\\out\\job.prn", data.data(), data.size()));
    const auto back = host::read_file(u"C:\\OUT\\JOB.PRN");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(std::string(back->begin(), back->end()), data);
    EXPECT_FALSE(host::write_file(u"C:\\missing\\dir\\job.prn", data.data(), data.size()));
    // A link where a predictable temporary would be is left alone, and so is its target.
    fs::create_directories(root.path() / "C" / "keep");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // write below runs.
    std::ofstream(root.path() / "C" / "keep" / "victim") << "precious";
    fs::create_symlink("../keep/victim", root.path() / "C" / "out" / "job.prn.partial");
    ASSERT_TRUE(host::write_file(u"C:\\out\\job.prn", data.data(), data.size()));
    std::ifstream victim(root.path() / "C" / "keep" / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
    EXPECT_TRUE(fs::is_symlink(root.path() / "C" / "out" / "job.prn.partial"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root.path() / "C" / "out")) ++files;
    EXPECT_EQ(files, 2u);  // job.prn and the link: no temporary left
    EXPECT_FALSE(host::read_file(u"C:\\out\\absent").has_value());
    EXPECT_EQ(host::last_error(), host::kErrorFileNotFound);
}

}  // namespace

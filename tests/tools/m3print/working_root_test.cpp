// The working root's driver directory: modules are the source's own files (hard links,
// no copy), model files are copies, and removing the root leaves the source whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "working_root.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDrivers = fs::path("C") / "WINDOWS" / "system32" / "spool" / "drivers" / "w32x86" / "3";

// Gives 0 when stat fails. Equal numbers mean the same file only within one file system, which
// suits hard links, as they cannot cross to another.
ino_t inode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(M3PrintWorkingRoot, ModulesAreLinkedAndModelFilesCopied) {
    const fs::path source = fs::temp_directory_path() / ("m3print-root-src-" + std::to_string(::getpid()));
    fs::create_directories(source / kDrivers);
    std::ofstream(source / kDrivers / "M3KVCA.DLL") << "module bytes";
    std::ofstream(source / kDrivers / "M3KVSPEC.ini") << "[Model]\nName=x\n";
    {
        // The enclosing block ends this root's life before the source is read again below, so that
        // read sees what the removal left behind.
        auto root = m3print::WorkingRoot::create(source, std::nullopt, std::chrono::seconds(5));
        ASSERT_TRUE(root) << root.message();
        const fs::path drivers = (*root)->path() / kDrivers;
        EXPECT_EQ(inode(drivers / "M3KVCA.DLL"), inode(source / kDrivers / "M3KVCA.DLL"));
        EXPECT_NE(inode(drivers / "M3KVSPEC.ini"), inode(source / kDrivers / "M3KVSPEC.ini"));
        // A different inode would also fit an empty or absent file, so the equal size is what
        // shows that the contents came along.
        EXPECT_EQ(fs::file_size(drivers / "M3KVSPEC.ini"), fs::file_size(source / kDrivers / "M3KVSPEC.ini"));
    }
    std::ifstream module(source / kDrivers / "M3KVCA.DLL");
    std::string text;
    std::getline(module, text);
    EXPECT_EQ(text, "module bytes");
    fs::remove_all(source);
}

}  // namespace

/*
 * Points the process-wide host root at a new directory and puts the earlier root back on
 * destruction. The install and write functions create the folders they need and work under that
 * directory, so they can be called in any order.
 */
#include "support/temp_root.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

#include "host/paths.h"

namespace fs = std::filesystem;

namespace m3test {

// The earlier root is read in the initialiser, before the body replaces it.
TempRoot::TempRoot() : previous_root_(host::root_directory()) {
    // The process id and a random number keep test programs running at the same time out of each
    // other's directories.
    std::random_device rd;
    const auto base = fs::temp_directory_path() /
                      ("m3root-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(base / kDriverFolder);
    root_ = base;
    host::set_root_directory(root_);
}

TempRoot::~TempRoot() {
    host::set_root_directory(previous_root_);
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

// A drive path the host cannot map gives an empty path.
fs::path TempRoot::host_path(std::u16string_view drive_path) const {
    auto p = host::to_host_path(drive_path);
    return p ? *p : fs::path();
}

void TempRoot::install_module(const std::string& file_name, const std::string& as_name,
                              const std::string& folder) const {
    const fs::path dir = root_ / folder;
    fs::create_directories(dir);
    fs::copy_file(module_dir() / file_name, dir / (as_name.empty() ? file_name : as_name),
                  fs::copy_options::overwrite_existing);
}

void TempRoot::write_file(const std::string& folder, const std::string& name,
                          std::string_view contents) const {
    const fs::path dir = root_ / folder;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

void TempRoot::install_page_path() const {
    for (const char* name : {"M3KVCMD.dll", "M3KVSPEC.DLL", "M3KVCA.DLL"}) install_module(name);
    std::ifstream ini(source_dir() / "modelspec" / "M3KVSPEC.ini", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    write_file(kDriverFolder, "M3KVSPEC.ini", text);
}

fs::path module_dir() { return M3_TEST_MODULE_DIR; }
fs::path root_image() { return M3_TEST_ROOT_IMAGE; }
fs::path source_dir() { return M3_TEST_SOURCE_DIR; }

}  // namespace m3test

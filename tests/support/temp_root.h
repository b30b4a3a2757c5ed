#pragma once
// A temporary host root for one test: a fresh directory laid out like the build's root
// image (drive C with the system and driver directories), made the host's root for the
// test's lifetime and removed afterwards. Modules and files are copied in by name, so
// each test sees exactly the files it puts there.
#include <filesystem>
#include <string>
#include <string_view>

namespace m3test {

class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::filesystem::path& path() const { return root_; }
    // Host path of a drive path inside this root ("C:\\x" -> <root>/C/x).
    std::filesystem::path host_path(std::u16string_view drive_path) const;

    // Copies a built module (by its file name) into the driver directory, or into
    // another drive folder given as "C/..." relative to the root.
    void install_module(const std::string& file_name, const std::string& as_name = {},
                        const std::string& folder = kDriverFolder) const;
    // Writes a file into a folder of the root ("C/..." relative).
    void write_file(const std::string& folder, const std::string& name, std::string_view contents) const;
    // The command library with its siblings (model and image libraries) and the shipped
    // model file, in the driver directory: what a page needs to become a stream.
    void install_page_path() const;

    static constexpr const char* kDriverFolder = "C/WINDOWS/system32/spool/drivers/w32x86/3";
    static constexpr const char* kSystemFolder = "C/WINDOWS/system32";

private:
    std::filesystem::path root_;
    std::filesystem::path previous_root_;
};

// Where the build puts its modules and its root image.
std::filesystem::path module_dir();
std::filesystem::path root_image();
std::filesystem::path source_dir();

}  // namespace m3test

/*
 * Makes a specification library loadable through the host and owns what that takes. A drive path
 * is loaded where it lies; a host path is first copied, with its model file, into a driver folder
 * under a temporary root that becomes the host root. Both ways end in one load_module call. The
 * object then holds the module and the temporary root, and its destructor releases them.
 */
#include "staged_library.h"

#include <cctype>
#include <cstdlib>
#include <system_error>

#include "host/codepage.h"
#include "host/last_error.h"
#include "host/paths.h"

namespace fs = std::filesystem;

namespace m3::specdump {
namespace {

// The same folder as kDriverDrivePath, written relative to the host root; the two must change
// together or the staged copy is not found.
constexpr const char* kDriverFolder = "C/WINDOWS/system32/spool/drivers/w32x86/3";
constexpr const char16_t* kDriverDrivePath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";

bool is_drive_path(const std::string& s) {
    // A separator is required after the colon, so "C:\x.dll" is a drive path and "C:x.dll" a host
    // path.
    return s.size() >= 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' && (s[2] == '\\' || s[2] == '/');
}

bool same_name(const std::string& a, const std::string& b) {
    return host::same_file_name(host::utf8_to_utf16(a), host::utf8_to_utf16(b));
}

// The model file beside a library: same stem, ".ini", letter case ignored.
std::optional<fs::path> model_file_beside(const fs::path& library) {
    const std::string wanted = library.stem().string() + ".ini";
    std::error_code ec;
    // A bare file name has an empty parent, which stands for the current folder. A folder that
    // cannot be read ends the loop at once and counts as no model file.
    for (const auto& entry : fs::directory_iterator(library.parent_path().empty() ? "." : library.parent_path(), ec)) {
        if (entry.is_regular_file(ec) && same_name(entry.path().filename().string(), wanted)) {
            return entry.path();
        }
    }
    return std::nullopt;
}

}  // namespace

host::Result<StagedLibrary> StagedLibrary::open(const std::string& argument) {
    StagedLibrary lib;
    if (is_drive_path(argument)) {
        lib.drive_path_ = host::utf8_to_utf16(argument);
        if (auto host_path = host::to_host_path(lib.drive_path_)) {
            lib.model_file_ = model_file_beside(*host_path);
        }
    } else {
        const fs::path library(argument);
        std::error_code ec;
        if (!fs::is_regular_file(library, ec)) {
            return host::Error{"no such file: " + argument};
        }
        // A fresh folder of our own under a random name: nothing another user placed in
        // the temporary folder is loaded or removed.
        std::string pattern = (fs::temp_directory_path(ec) / "m3specdump-XXXXXX").string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr) {
            return host::Error{"cannot stage " + argument + ": no temporary folder"};
        }
        // Stored before anything is copied, so that every error return below removes the folder
        // through lib's destructor.
        lib.temporary_root_ = pattern;
        const fs::path folder = lib.temporary_root_ / kDriverFolder;
        fs::create_directories(folder, ec);
        if (!ec) fs::copy_file(library, folder / library.filename(), fs::copy_options::overwrite_existing, ec);
        if (ec) {
            return host::Error{"cannot stage " + argument + ": " + ec.message()};
        }
        if (const auto ini = model_file_beside(library)) {
            lib.model_file_ = ini;
            // The copy takes the library's own stem and a lower-case extension: m3kvspec.INI
            // beside M3KVSPEC.DLL is staged as M3KVSPEC.ini.
            fs::copy_file(*ini, folder / (library.stem().string() + ".ini"), fs::copy_options::overwrite_existing, ec);
        }
        // Must come before load_module, which is given a drive path that lies under this root.
        host::set_root_directory(lib.temporary_root_);
        lib.drive_path_ = kDriverDrivePath + host::utf8_to_utf16(library.filename().string());
    }
    lib.module_ = host::load_module(lib.drive_path_);
    if (lib.module_ == nullptr) {
        return host::Error{"cannot load " + host::utf16_to_utf8(lib.drive_path_) + " (error " +
                           std::to_string(host::last_error()) + ")"};
    }
    return lib;
}

StagedLibrary::StagedLibrary(StagedLibrary&& other) noexcept
    : module_(other.module_),
      drive_path_(std::move(other.drive_path_)),
      model_file_(std::move(other.model_file_)),
      temporary_root_(std::move(other.temporary_root_)) {
    // The source gives up both resources, or its destructor would unload the module and delete the
    // folder still in use here. A moved-from path is not guaranteed to be empty, hence the
    // explicit clear.
    other.module_ = nullptr;
    other.temporary_root_.clear();
}

StagedLibrary::~StagedLibrary() {
    // Unloaded first, as the library was loaded from the folder removed next.
    if (module_ != nullptr) {
        host::free_module(module_);
    }
    if (!temporary_root_.empty()) {
        std::error_code ec;
        fs::remove_all(temporary_root_, ec);
    }
}

}  // namespace m3::specdump

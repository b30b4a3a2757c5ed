#pragma once
// A specification library loaded through the host loader, either from a drive path in
// the current host root or from a host path, staged (with the model file beside it)
// into a temporary root of its own.
#include <filesystem>
#include <optional>
#include <string>

#include "host/modules.h"
#include "host/result.h"

namespace m3::specdump {

class StagedLibrary {
public:
    // Loads the library; on failure, why.
    static host::Result<StagedLibrary> open(const std::string& argument);
    StagedLibrary(StagedLibrary&& other) noexcept;
    StagedLibrary& operator=(StagedLibrary&&) = delete;
    ~StagedLibrary();

    host::ModuleHandle module() const { return module_; }
    const std::u16string& drive_path() const { return drive_path_; }
    // The host file the library reads its model file from, when one was staged.
    const std::optional<std::filesystem::path>& model_file() const { return model_file_; }

private:
    StagedLibrary() = default;

    host::ModuleHandle module_ = nullptr;
    std::u16string drive_path_;
    std::optional<std::filesystem::path> model_file_;
    std::filesystem::path temporary_root_;  // empty when the library was loaded in place
};

}  // namespace m3::specdump

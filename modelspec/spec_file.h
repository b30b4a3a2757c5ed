#pragma once
// SpecFile: the library's one object per process, made when the library attaches. It
// knows where the model file lies (beside the library, with the library's own file
// name and ".ini") and holds the store parsed from it, or none.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "modelspec/spec_store.h"

namespace m3::spec {

// The model file of a library at `module_path` (drive form): its drive, directory and
// file name with ".ini". nullopt for a path longer than the platform's 260 characters,
// which the platform would have cut.
std::optional<std::u16string> specification_path(std::u16string_view module_path);

class SpecFile {
public:
    // Loads the model file of the library at `module_path`; without a path or a
    // readable, non-empty file the object holds no store.
    static std::unique_ptr<SpecFile> attach(const std::optional<std::u16string>& module_path);

    const std::u16string& path() const { return path_; }
    const SpecStore* store() const { return store_ ? &*store_ : nullptr; }

private:
    std::u16string path_;
    std::optional<SpecStore> store_;
};

}  // namespace m3::spec

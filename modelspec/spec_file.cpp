/*
 * Derives the model file's path from the library's own path and loads it, leaving the object
 * without a store when any step fails.
 */
#include "modelspec/spec_file.h"

#include "host/paths.h"

namespace m3::spec {

namespace {
constexpr std::size_t kMaxModulePath = 260;  // characters, the terminating zero included
}

std::optional<std::u16string> specification_path(std::u16string_view module_path) {
    // The limit counts the terminating zero, so 259 characters is the longest path accepted.
    if (module_path.empty() || module_path.size() >= kMaxModulePath) {
        return std::nullopt;
    }
    const host::PathParts parts = host::split_path(module_path);
    return parts.drive + parts.directory + parts.name + u".ini";
}

std::unique_ptr<SpecFile> SpecFile::attach(const std::optional<std::u16string>& module_path) {
    auto file = std::make_unique<SpecFile>();
    if (module_path) {
        if (auto path = specification_path(*module_path)) {
            // The path is stored before loading and stays set even if loading fails.
            file->path_ = std::move(*path);
            file->store_ = load_specification(file->path_);
        }
    }
    return file;
}

}  // namespace m3::spec

#include "cmdlib/sibling_binding.h"

#include <optional>
#include <string>

#include "common/module_names.h"
#include "host/paths.h"

namespace m3::cmd {
namespace {

// A prefix is part of a file name; one that would lead into another folder is refused.
bool usable_prefix(std::u16string_view prefix) {
    return prefix.find_first_of(u"\\/:") == std::u16string_view::npos;
}

}  // namespace

std::optional<host::ModuleHandle> load_image_library(std::u16string_view own_path) noexcept {
    try {
        // The specification library's prefix is the first two characters of our own name.
        const auto spec_name = spec_library_name(own_path);
        if (!spec_name) {
            return std::nullopt;
        }
        const host::PathParts own = host::split_path(own_path);
        const std::u16string folder = own.drive + own.directory;
        host::ModuleHandle spec = host::load_module(folder + *spec_name);
        if (spec == nullptr) {
            return std::nullopt;
        }
        host::ModuleHandle image = nullptr;
        const auto prefix = model_prefix(spec);
        if (prefix && usable_prefix(*prefix)) {
            if (auto name = format_module_name(ModuleRole::ImageLibrary, *prefix); name && !name->empty()) {
                image = host::load_module(folder + *name);
            }
        }
        host::free_module(spec);
        return image;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace m3::cmd

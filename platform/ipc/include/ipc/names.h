#pragma once
// Where named objects live. Every name belongs to the current host root: its objects are
// files in the root's ".ipc" folder, so two roots (two test runs) never meet. A name may
// start with a namespace, "Global\" or "Local\", which becomes a subfolder; the rest is one
// file name (no further separators).
#include <filesystem>
#include <string_view>

#include "host/result.h"

namespace ipc {

// The folder that holds the root's named objects (created on demand).
std::filesystem::path namespace_directory();
// Creates a folder inside the namespace directory, with the namespace directory itself, but
// never the root: a root that was removed stays removed.
host::Status make_namespace_folder(const std::filesystem::path& folder);
// The file behind a named object; an error for an empty or malformed name.
host::Result<std::filesystem::path> object_path(std::string_view name);

}  // namespace ipc

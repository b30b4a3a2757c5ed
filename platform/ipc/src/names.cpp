/*
 * Turns an object name into a file path under the host root and creates the folders that path
 * needs. object_path() splits off an optional Global or Local prefix, checks the rest as a single
 * path component, then has make_namespace_folder() build the directory before it returns the path.
 * The object's own file is not created here.
 */
#include "ipc/names.h"

#include <system_error>

#include "host/paths.h"

namespace ipc {

namespace {
constexpr std::size_t kMaxNameLength = 200;

bool valid_component(std::string_view part) {
    if (part.empty() || part == "." || part == "..") {
        return false;
    }
    for (const char c : part) {
        // Separators are refused so that a leaf stays in its folder: "Global\a\b" leaves the leaf
        // "a\b", which fails here. The cast keeps bytes from 0x80 up out of the control range
        // where char is signed.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}
}  // namespace

std::filesystem::path namespace_directory() { return host::root_directory() / ".ipc"; }

host::Result<std::filesystem::path> object_path(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) {
        return host::Error{"object name is empty or longer than 200 characters"};
    }
    std::filesystem::path folder = namespace_directory();
    std::string_view leaf = name;
    if (const auto slash = name.find('\\'); slash != std::string_view::npos) {
        const std::string_view space = name.substr(0, slash);
        if (space != "Global" && space != "Local") {
            return host::Error{"object name '" + std::string(name) + "' has an unknown namespace"};
        }
        folder /= std::string(space);
        leaf = name.substr(slash + 1);
    }
    if (!valid_component(leaf)) {
        return host::Error{"object name '" + std::string(name) + "' is malformed"};
    }
    if (auto made = make_namespace_folder(folder); !made) {
        return host::Error{made.message()};
    }
    return folder / std::string(leaf);
}

host::Status make_namespace_folder(const std::filesystem::path& folder) {
    const auto root = host::root_directory();
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        return host::Error{"the host root " + root.string() + " is not there"};
    }
    // With root /r, the folder /r/.ipc/Global gives .ipc/Global, while /other gives a path that
    // begins with ".." and is refused.
    const auto relative = folder.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") {
        return host::Error{folder.string() + " is outside the host root"};
    }
    std::filesystem::path at = root;
    for (const auto& part : relative) {
        at /= part;
        // create_directory returns false without an error when the directory already exists, so
        // only a set ec counts as failure.
        if (!std::filesystem::create_directory(at, ec) && ec) {
            return host::Error{"cannot create " + at.string() + ": " + ec.message()};
        }
    }
    return {};
}

}  // namespace ipc

#include "bandconv/file_utils.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "host/paths.h"

namespace bandconv {
namespace fs = std::filesystem;

namespace {

std::int32_t copy_result(const std::error_code& error) {
    if (error == std::errc::no_space_on_device || error == std::errc::not_enough_memory ||
        error.value() == EDQUOT)
        return kCopyNoSpace;
    return kCopyFailed;
}

}  // namespace

std::int32_t copy_file(std::u16string_view source, std::u16string_view destination) {
    const auto from = host::to_host_path(source);
    const auto to = host::to_host_path(destination);
    if (!from || !to) return kCopyFailed;
    std::error_code error;
    if (!fs::is_regular_file(*from, error)) return kCopyFailed;
    if (fs::equivalent(*from, *to, error)) return kCopyFailed;
    fs::copy_file(*from, *to, fs::copy_options::overwrite_existing, error);
    if (!error) return kCopied;
    std::error_code ignored;
    fs::remove(*to, ignored);
    return copy_result(error);
}

std::int32_t move_file(std::u16string_view source, std::u16string_view destination) {
    const auto from = host::to_host_path(source);
    const auto to = host::to_host_path(destination);
    if (!from || !to) return kCopyFailed;
    std::error_code error;
    if (!fs::exists(*from, error) || fs::exists(*to, error)) return kCopyFailed;
    fs::rename(*from, *to, error);
    if (!error) return kCopied;
    if (error != std::errc::cross_device_link || !fs::is_regular_file(*from, error)) return kCopyFailed;
    const std::int32_t copied = copy_file(source, destination);
    if (copied != kCopied) return copied;
    fs::remove(*from, error);
    return kCopied;
}

bool create_full_path(std::u16string_view directory) {
    const auto path = host::to_host_path(directory);
    if (!path) return false;
    std::error_code error;
    if (fs::create_directory(*path, error)) return true;
    if (!error) return fs::is_directory(*path, error);  // it was there already
    if (error != std::errc::no_such_file_or_directory) return false;
    const std::size_t cut = directory.find_last_of(u'\\');
    if (cut == std::u16string_view::npos || cut < 4) return false;
    if (!create_full_path(directory.substr(0, cut))) return false;
    error.clear();
    fs::create_directory(*path, error);
    return !error && fs::is_directory(*path, error);
}

}  // namespace bandconv

#pragma once
// Module loading by file name and export lookup by name.
//
// A module is a shared library in the drive namespace (see paths.h). load_module takes
// either a drive path or a bare file name; a bare name is matched, without regard to
// case, first against the modules already loaded, then in each folder of the module
// search path (by default the driver directory, then the system directory). Loads are
// counted: a module stays until free_module balances every load_module.
//
// Failures are ordinary results: nullptr with the last error set (module not found,
// bad format, export not found). Handles stay valid for the life of the process; a
// handle whose module was unloaded answers no exports until it is loaded again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/api.h"

namespace host {

struct Module;
using ModuleHandle = Module*;

HOST_API ModuleHandle load_module(std::u16string_view name_or_path) noexcept;
HOST_API ModuleHandle load_module_ansi(std::string_view name_or_path) noexcept;
// False for a handle that holds no load.
HOST_API bool free_module(ModuleHandle module) noexcept;
// The address of an export, or nullptr (last error: procedure not found).
HOST_API void* find_export(ModuleHandle module, const char* name) noexcept;

template <typename Function>
Function find_export_as(ModuleHandle module, const char* name) noexcept {
    return reinterpret_cast<Function>(find_export(module, name));
}

// The module whose code or data holds `address` (a module attaching to the process
// finds itself this way). Does not count as a load.
HOST_API ModuleHandle module_containing(const void* address) noexcept;
// The module's full path in drive form ("C:\...\M3KVSPEC.DLL"), or nullopt when the
// module lies outside the root (a test program, say).
HOST_API std::optional<std::u16string> module_file_name(ModuleHandle module);
// How many loads the module holds (0 once it is unloaded).
HOST_API int module_load_count(ModuleHandle module) noexcept;

HOST_API std::vector<std::u16string> module_search_path();
HOST_API void set_module_search_path(std::vector<std::u16string> directories);

namespace detail {
namespace {
// One per module that includes this header: its address lies inside that module.
[[maybe_unused]] const char own_module_anchor = 0;
}  // namespace
}  // namespace detail

// The module the caller is compiled into.
[[maybe_unused]] static ModuleHandle own_module() noexcept {
    return module_containing(&detail::own_module_anchor);
}

}  // namespace host

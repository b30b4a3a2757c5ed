/*
 * Loads shared libraries by drive path or bare name and looks up their exports. Each canonical
 * host file gets one permanent entry, whose address serves as the module handle, and the entry
 * counts its loads. An entry may also exist with no loads, when module_containing finds a library
 * by an address inside it. One mutex guards the entries and the search path, and it is released
 * around dlopen and dlclose, because library code run by them may call back here.
 */
#include "host/modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "fault_injection.h"
#include "host/codepage.h"
#include "host/last_error.h"
#include "host/paths.h"

namespace fs = std::filesystem;

namespace host {

// The path is fixed once the entry is made. The handle is non-null exactly while loads is above
// zero, and both change under g_mutex.
struct Module {
    fs::path real_path;     // canonical host path
    void* handle = nullptr;  // dlopen handle while loaded
    int loads = 0;
};

namespace {

std::mutex g_mutex;
std::vector<std::unique_ptr<Module>> g_modules;  // never shrinks: handles stay valid
// Unset means the default directories; a list that was set but is empty means no directories are
// searched.
std::optional<std::vector<std::u16string>> g_search_path;

// The caller holds g_mutex. Paths are compared exactly, so the argument must be canonical.
Module* find_by_real_path(const fs::path& real) {
    for (auto& m : g_modules) {
        if (m->real_path == real) {
            return m.get();
        }
    }
    return nullptr;
}

// The caller holds g_mutex. The vector may move its pointers as it grows, but the Module objects
// stay where they are.
Module* entry_for(const fs::path& real) {
    if (Module* m = find_by_real_path(real)) {
        return m;
    }
    auto m = std::make_unique<Module>();
    m->real_path = real;
    g_modules.push_back(std::move(m));
    return g_modules.back().get();
}

// The colon counts too, so C:name is taken as a drive path and not searched for.
bool has_separator(std::u16string_view s) {
    return s.find_first_of(u"\\/:") != std::u16string_view::npos;
}

// Where a module name leads on the host: a drive path as it says, a bare name through
// the loaded modules and the search path.
std::optional<fs::path> locate(std::u16string_view name) {
    std::error_code ec;
    if (has_separator(name)) {
        auto path = to_host_path(name);
        if (path && fs::is_regular_file(*path, ec)) {
            return path;
        }
        return std::nullopt;
    }
    {
        // This scope must end before the search below: module_search_path takes the same mutex,
        // which is not recursive.
        std::lock_guard lock(g_mutex);
        for (auto& m : g_modules) {
            // A bare name already loaded wins over the search path, even if a file of that name
            // now comes earlier in it.
            if (m->loads > 0 && same_file_name(utf8_to_utf16(m->real_path.filename().string()), name)) {
                return m->real_path;
            }
        }
    }
    for (const auto& dir : module_search_path()) {
        std::u16string candidate = dir;
        // The default driver directory already ends in a backslash, while the system directory may
        // not.
        if (!candidate.empty() && candidate.back() != u'\\') {
            candidate += u'\\';
        }
        candidate += name;
        auto path = to_host_path(candidate);
        if (path && fs::is_regular_file(*path, ec)) {
            return path;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::u16string> module_search_path() {
    {
        std::lock_guard lock(g_mutex);
        if (g_search_path) {
            return *g_search_path;
        }
    }
    return {driver_directory(), system_directory()};
}

void set_module_search_path(std::vector<std::u16string> directories) {
    std::lock_guard lock(g_mutex);
    g_search_path = std::move(directories);
}

ModuleHandle load_module(std::u16string_view name_or_path) noexcept {
    try {
        // The armed fault is tested first, so a call with an empty name uses it up too.
        if (detail::consume_fault(Fault::ModuleLoad) || name_or_path.empty()) {
            set_last_error(kErrorModNotFound);
            return nullptr;
        }
        const auto path = locate(name_or_path);
        if (!path) {
            set_last_error(kErrorModNotFound);
            return nullptr;
        }
        std::error_code ec;
        // Reduces different links to one file to a single path, so they share an entry and its
        // load count.
        const fs::path real = fs::canonical(*path, ec);
        if (ec) {
            set_last_error(kErrorModNotFound);
            return nullptr;
        }
        // The loader lock and ours are never held together: a module's attach code
        // may call back into the host.
        void* handle = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
        // RTLD_NOW resolves symbols at once, so a library with an unresolved function fails here
        // and not at its first call.
        if (handle == nullptr) {
            set_last_error(kErrorBadExeFormat);
            return nullptr;
        }
        std::lock_guard lock(g_mutex);
        Module* m = entry_for(real);
        m->handle = handle;  // the loader returns one handle per file; each load holds a reference
        ++m->loads;
        return m;
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
}

ModuleHandle load_module_ansi(std::string_view name_or_path) noexcept {
    try {
        return load_module(ansi_to_utf16(name_or_path));
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
}

bool free_module(ModuleHandle module) noexcept {
    void* to_close = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (module == nullptr || module->loads <= 0) {
            set_last_error(kErrorInvalidHandle);
            return false;
        }
        // Copied before the entry is cleared, so the reference can be given back after the lock is
        // released.
        to_close = module->handle;
        if (--module->loads == 0) {
            module->handle = nullptr;
        }
    }
    // Every load_module took one dlopen reference; give this one back.
    if (to_close != nullptr) {
        dlclose(to_close);
    }
    return true;
}

void* find_export(ModuleHandle module, const char* name) noexcept {
    void* handle = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (module != nullptr) {
            handle = module->handle;
        }
    }
    if (module == nullptr || name == nullptr) {
        set_last_error(kErrorInvalidHandle);
        return nullptr;
    }
    bool temporary = false;
    if (handle == nullptr) {
        // A module known only by address (attaching, or linked into the program).
        handle = dlopen(module->real_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD finds only a library already in the process, yet still adds a reference. It
        // is given back below, or the library could never be unloaded.
        temporary = handle != nullptr;
    }
    void* symbol = handle != nullptr ? dlsym(handle, name) : nullptr;
    if (temporary) {
        dlclose(handle);
    }
    if (symbol == nullptr) {
        set_last_error(kErrorProcNotFound);
    }
    return symbol;
}

// Does not count as a load, so the result must not be passed to free_module on its own account.
ModuleHandle module_containing(const void* address) noexcept {
    try {
        Dl_info info{};
        if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
            set_last_error(kErrorModNotFound);
            return nullptr;
        }
        std::error_code ec;
        fs::path real = fs::canonical(fs::path(info.dli_fname), ec);
        // The loader may report the main program by the name it was started with, which need not
        // resolve from the current folder; the link in /proc leads to the executable itself.
        if (ec) {
            real = fs::canonical("/proc/self/exe", ec);
        }
        std::lock_guard lock(g_mutex);
        return entry_for(real);
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return nullptr;
    }
}

// Also gives nullopt for a module outside the root directory, which has no drive path.
std::optional<std::u16string> module_file_name(ModuleHandle module) {
    if (module == nullptr) {
        set_last_error(kErrorInvalidHandle);
        return std::nullopt;
    }
    fs::path real;
    {
        std::lock_guard lock(g_mutex);
        real = module->real_path;
    }
    return to_drive_path(real);
}

int module_load_count(ModuleHandle module) noexcept {
    if (module == nullptr) {
        return 0;
    }
    std::lock_guard lock(g_mutex);
    return module->loads;
}

}  // namespace host

// A module for the loader tests: records its own path when it attaches to the process.
#include <cstring>
#include <string>

#include "host/api.h"
#include "host/modules.h"

namespace {

std::u16string g_path_at_attach;

// Runs when the module attaches, after the globals above are initialised (same unit).
struct Attach {
    Attach() {
        if (auto path = host::module_file_name(host::own_module())) {
            g_path_at_attach = *path;
        }
    }
} g_attach;

}  // namespace

M3_EXPORT int ProbeValue() { return 42; }

// Copies the path seen at attach (zero-terminated, cut to the capacity).
M3_EXPORT int ProbePathAtAttach(char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return -1;
    }
    const auto n = std::min<std::size_t>(g_path_at_attach.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, g_path_at_attach.data(), n * sizeof(char16_t));
    buffer[n] = 0;
    return static_cast<int>(n);
}

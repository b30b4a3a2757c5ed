// The exports of M3KVUC2K.DLL the settings pages use: the resource lookups (texts and
// bitmaps of the pages), served here until the resource module carries them.
#include <algorithm>
#include <cstring>

#include "M3KVRC32/page_resources.h"
#include "host/api.h"
#include "host/export_guard.h"

M3_EXPORT int LoadResourceString(int id, char* buffer, int size) {
    return host::guard_export(0, [&] {
        const std::string_view text = rc32::page_string(id);
        if (buffer == nullptr || size <= 0 || text.empty()) return 0;
        const int n = std::min(static_cast<int>(text.size()), size - 1);
        std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
        buffer[n] = '\0';
        return n;
    });
}

M3_EXPORT int LoadResourceBitmap(int id, const std::uint8_t** bits, std::size_t* size) {
    return host::guard_export(0, [&] {
        if (bits == nullptr || size == nullptr) return 0;
        const auto bitmap = rc32::page_bitmap(id);
        if (bitmap.empty()) return 0;
        *bits = bitmap.data();
        *size = bitmap.size();
        return 1;
    });
}

/*
 * Converts texts between 8-bit and 16-bit form, finds the module's own directory and reads strings
 * and bitmaps from a resource module. Strings come from the module's table if it exports one,
 * otherwise from its load function; bitmaps use a load function only. A failed lookup gives an
 * empty result instead of an error.
 */
#include "resources.h"

#include <vector>

#include "host/codepage.h"
#include "host/modules.h"
#include "host/window/resources.h"

namespace ui2k {

std::u16string widen(std::string_view ansi) { return host::ansi_to_utf16(ansi); }

std::u16string own_directory() {
    auto path = host::module_file_name(host::own_module());
    if (!path) return {};
    const auto cut = path->find_last_of(u'\\');
    // Keeps the backslash, so a file name can be appended directly.
    return cut == std::u16string::npos ? std::u16string{} : path->substr(0, cut + 1);
}

std::string narrow(std::u16string_view text) {
    std::string out;
    // Each 16-bit unit is handled alone, so a surrogate pair becomes two question marks.
    for (char16_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return out;
}

std::u16string resource_string(void* module, int id) {
    if (module == nullptr) return {};
    auto handle = static_cast<host::ModuleHandle>(module);
    // A resource module of the window system: its string table, read directly.
    if (auto table_of = host::find_export_as<host::win::GetResourceTableFn>(handle, host::win::kResourceTableExport)) {
        const host::win::ResourceTable* table = table_of();
        // The size check makes sure the table is large enough to hold the fields read below.
        if (table == nullptr || table->size < sizeof(host::win::ResourceTable)) return {};
        for (std::uint32_t i = 0; i < table->string_count; ++i) {
            if (table->strings[i].id == id && table->strings[i].text != nullptr) return widen(table->strings[i].text);
        }
        // A module with a table is not asked again through LoadResourceString.
        return {};
    }
    auto load = host::find_export_as<LoadResourceStringFn>(static_cast<host::ModuleHandle>(module), "LoadResourceString");
    if (load == nullptr) return {};
    std::vector<char> buffer(1024);
    const int length = load(id, buffer.data(), static_cast<int>(buffer.size()));
    if (length <= 0) return {};
    return widen(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

std::optional<std::span<const std::uint8_t>> resource_bitmap(void* module, int id) {
    if (module == nullptr) return std::nullopt;
    auto load = host::find_export_as<LoadResourceBitmapFn>(static_cast<host::ModuleHandle>(module), "LoadResourceBitmap");
    const std::uint8_t* bits = nullptr;
    std::size_t size = 0;
    if (load == nullptr || load(id, &bits, &size) != 1 || bits == nullptr) return std::nullopt;
    // The span points at the bytes the module handed out; nothing is copied here.
    return std::span<const std::uint8_t>(bits, size);
}

}  // namespace ui2k

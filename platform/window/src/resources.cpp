// Resource lookup in a resource module's exported tables.
#include <algorithm>
#include <cstring>
#include <span>

#include "host/codepage.h"
#include "host/last_error.h"
#include "host/window/messages.h"
#include "host/window/resources.h"

namespace host::win {
namespace {

// Finds dialogs, strings, icons and bitmaps by integer id in a table that a module hands out
// through an exported function. Each lookup first gets the table through table_of, which rejects a
// missing export, a null table or one smaller than the structure used here, then searches one
// array with find_by_id. Failed lookups set the last error and yield null, zero or an empty
// string. Records are returned as pointers into the module's own data, while the load functions
// build strings, icons or bitmaps from them.
const ResourceTable* table_of(host::ModuleHandle module) {
    auto get = host::find_export_as<GetResourceTableFn>(module, kResourceTableExport);
    if (!get) {
        set_last_error(kErrorResourceTypeNotFound);
        return nullptr;
    }
    const ResourceTable* table = get();
    if (!table || table->size < sizeof(ResourceTable)) {
        set_last_error(kErrorResourceTypeNotFound);
        return nullptr;
    }
    return table;
}

// A linear search, so if an id occurs twice the first record wins. A null array is reported like a
// missing id, whatever its count says.
template <typename Record>
const Record* find_by_id(const Record* records, std::uint32_t count, int id) {
    if (!records) {
        set_last_error(kErrorResourceNameNotFound);
        return nullptr;
    }
    std::span<const Record> all(records, count);
    auto it = std::find_if(all.begin(), all.end(), [id](const Record& r) { return r.id == id; });
    if (it == all.end()) {
        set_last_error(kErrorResourceNameNotFound);
        return nullptr;
    }
    return &*it;
}

const ResourceString* find_string(host::ModuleHandle module, int id) {
    const ResourceTable* table = table_of(module);
    if (!table) return nullptr;
    const ResourceString* s = find_by_id(table->strings, table->string_count, id);
    // A record without text counts as missing, so callers can use text without testing it.
    if (s && !s->text) {
        set_last_error(kErrorResourceNameNotFound);
        return nullptr;
    }
    return s;
}

}  // namespace

const DialogTemplate* find_dialog_template(host::ModuleHandle module, int id) noexcept {
    const ResourceTable* table = table_of(module);
    if (!table) return nullptr;
    const ResourceDialog* d = find_by_id(table->dialogs, table->dialog_count, id);
    if (!d || !d->dialog) {
        set_last_error(kErrorResourceNameNotFound);
        return nullptr;
    }
    return d->dialog;
}

// size includes the terminator, and longer text is cut: "Apply" with size 4 stores "App" and
// returns 3. The buffer is emptied before the lookup, so a missing string leaves it empty and
// returns 0.
int load_string(host::ModuleHandle module, int id, char* buffer, int size) noexcept {
    if (!buffer || size <= 0) {
        set_last_error(kErrorInvalidParameter);
        return 0;
    }
    buffer[0] = '\0';
    const ResourceString* s = find_string(module, id);
    if (!s) return 0;
    // size is at least 1 here, so the subtraction can't wrap around.
    std::size_t length = std::min<std::size_t>(std::strlen(s->text), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, s->text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// An empty result can mean a missing string or one whose text is empty.
std::u16string load_string_w(host::ModuleHandle module, int id) {
    const ResourceString* s = find_string(module, id);
    return s ? host::ansi_to_utf16(s->text) : std::u16string{};
}

namespace {
const ResourceImage* find_image(host::ModuleHandle module, int id, bool icon) {
    const ResourceTable* table = table_of(module);
    if (!table) return nullptr;
    const ResourceImage* image = icon ? find_by_id(table->icons, table->icon_count, id)
                                      : find_by_id(table->bitmaps, table->bitmap_count, id);
    // Rejecting sizes of zero or less here lets both loaders convert width and height to an
    // unsigned pixel count.
    if (image && (!image->argb || image->width <= 0 || image->height <= 0)) {
        set_last_error(kErrorResourceNameNotFound);
        return nullptr;
    }
    return image;
}
}  // namespace

HICON load_icon(host::ModuleHandle module, int id) noexcept {
    const ResourceImage* image = find_image(module, id, true);
    if (!image) return nullptr;
    // The width is widened before multiplying, so the pixel count is computed in size_t rather
    // than int; a 48 by 48 icon passes 2304 pixels.
    return create_icon(image->width, image->height,
                       {image->argb, static_cast<std::size_t>(image->width) * image->height});
}

HBITMAP load_bitmap(host::ModuleHandle module, int id) noexcept {
    const ResourceImage* image = find_image(module, id, false);
    if (!image) return nullptr;
    return create_bitmap(image->width, image->height,
                         {image->argb, static_cast<std::size_t>(image->width) * image->height});
}

}  // namespace host::win

// Icons, bitmaps and image lists.
#include "images.h"

#include <algorithm>

#include "handle_table.h"
#include "host/last_error.h"
#include "host/window/paint.h"
#include "host/window/resources.h"

namespace host::win {
namespace detail {
namespace {

// Keeps icons, bitmaps and image lists in three handle tables and gives callers only handles.
// Creation copies the caller's pixels into an Image, and lookups lend out a pointer that the table
// still owns. An image list holds icon handles of its own: adding an icon or a bitmap scales it to
// the list's size and makes a new icon, which lives until the list is destroyed. Failures give a
// null or zero result or -1, in most cases with last error set.
HandleTable<Image>& icons() {
    static HandleTable<Image> table(0x3);
    return table;
}
HandleTable<Image>& bitmaps() {
    // The tag becomes the top four bits of the handle, so a handle of one kind is refused by the
    // other tables. The first bitmap, slot 0 and generation 1, is 0x40020000.
    static HandleTable<Image> table(0x4);
    return table;
}

struct ImageList {
    int cx = 0;
    int cy = 0;
    std::vector<HICON> images;  // owned copies, scaled to cx x cy
};
HandleTable<ImageList>& image_lists() {
    static HandleTable<ImageList> table(0x5);
    return table;
}

// Returns nullptr for a bad size or too few pixels; surplus pixels are ignored. Widening to size_t
// before multiplying keeps the size check from overflowing int.
std::unique_ptr<Image> make_image(int width, int height, std::span<const std::uint32_t> argb, bool alpha) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        argb.size() < static_cast<std::size_t>(width) * height)
        return nullptr;
    auto image = std::make_unique<Image>();
    image->width = width;
    image->height = height;
    image->argb.assign(argb.begin(), argb.begin() + static_cast<std::ptrdiff_t>(width) * height);
    image->has_alpha = alpha;
    // Without alpha the top byte of the input means nothing, so it is forced to 0xFF and each
    // pixel counts as opaque.
    if (!alpha)
        for (auto& p : image->argb) p |= 0xFF000000u;
    return image;
}

// Nearest-pixel scaling.
std::vector<std::uint32_t> scaled(const Image& image, int cx, int cy) {
    // Each target pixel takes the source pixel at its scaled-down position. From 16 to 32 wide, x
    // = 31 reads column 31 * 16 / 32 = 15, so the index stays inside the source.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(cx) * cy);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            out[static_cast<std::size_t>(y) * cx + x] =
                image.argb[static_cast<std::size_t>(y * image.height / cy) * image.width + x * image.width / cx];
    return out;
}

}  // namespace

// The pointer is borrowed from the table and dangles once destroy_icon removes the image.
const Image* find_icon(HICON icon) { return icons().find(reinterpret_cast<std::uintptr_t>(icon)); }
const Image* find_bitmap(HBITMAP bitmap) { return bitmaps().find(reinterpret_cast<std::uintptr_t>(bitmap)); }

}  // namespace detail

using detail::Image;

HICON create_icon(int width, int height, std::span<const std::uint32_t> argb) noexcept {
    auto image = detail::make_image(width, height, argb, true);
    if (!image) {
        set_last_error(kErrorInvalidParameter);
        return nullptr;
    }
    return reinterpret_cast<HICON>(detail::icons().add(std::move(image)));
}

HBITMAP create_bitmap(int width, int height, std::span<const std::uint32_t> argb) noexcept {
    auto image = detail::make_image(width, height, argb, false);
    if (!image) {
        set_last_error(kErrorInvalidParameter);
        return nullptr;
    }
    return reinterpret_cast<HBITMAP>(detail::bitmaps().add(std::move(image)));
}

BOOL destroy_icon(HICON icon) noexcept {
    if (!detail::icons().remove(reinterpret_cast<std::uintptr_t>(icon))) {
        set_last_error(kErrorInvalidHandle);
        return 0;
    }
    return 1;
}

BOOL delete_bitmap(HBITMAP bitmap) noexcept {
    if (!detail::bitmaps().remove(reinterpret_cast<std::uintptr_t>(bitmap))) {
        set_last_error(kErrorInvalidHandle);
        return 0;
    }
    return 1;
}

SIZE get_icon_size(HICON icon) noexcept {
    const Image* image = detail::find_icon(icon);
    if (!image) {
        set_last_error(kErrorInvalidHandle);
        return {};
    }
    return {image->width, image->height};
}

SIZE get_bitmap_size(HBITMAP bitmap) noexcept {
    const Image* image = detail::find_bitmap(bitmap);
    if (!image) {
        set_last_error(kErrorInvalidHandle);
        return {};
    }
    return {image->width, image->height};
}

// The flags and the size hints are ignored: the list grows as needed and its images always carry
// alpha. The 1024 limit also keeps the products in scaled() within int.
HIMAGELIST image_list_create(int cx, int cy, UINT /*flags*/, int /*initial*/, int /*grow*/) noexcept {
    if (cx <= 0 || cy <= 0 || cx > 1024 || cy > 1024) {
        set_last_error(kErrorInvalidParameter);
        return nullptr;
    }
    auto list = std::make_unique<detail::ImageList>();
    list->cx = cx;
    list->cy = cy;
    return reinterpret_cast<HIMAGELIST>(detail::image_lists().add(std::move(list)));
}

BOOL image_list_destroy(HIMAGELIST list) noexcept {
    // Taking the list out first makes its handle stale before its icons go, so a later lookup
    // cannot reach the destroyed handles.
    auto owned = detail::image_lists().remove(reinterpret_cast<std::uintptr_t>(list));
    if (!owned) {
        set_last_error(kErrorInvalidHandle);
        return 0;
    }
    for (HICON icon : owned->images) destroy_icon(icon);
    return 1;
}

namespace {
// Returns the index of the new image, counted from 0, or -1. The list stores a scaled copy, so the
// caller still owns the source and may destroy it afterwards.
int add_image(HIMAGELIST list, const Image* image) {
    detail::ImageList* l = detail::image_lists().find(reinterpret_cast<std::uintptr_t>(list));
    if (!l || !image) {
        set_last_error(kErrorInvalidHandle);
        return -1;
    }
    std::vector<std::uint32_t> pixels = detail::scaled(*image, l->cx, l->cy);
    // Bitmaps become icons here too. Their pixels were made opaque on creation, so they keep full
    // alpha in the copy.
    HICON copy = create_icon(l->cx, l->cy, pixels);
    if (!copy) return -1;
    l->images.push_back(copy);
    return static_cast<int>(l->images.size()) - 1;
}
}  // namespace

int image_list_add_icon(HIMAGELIST list, HICON icon) noexcept {
    try {
        return add_image(list, detail::find_icon(icon));
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return -1;
    }
}

int image_list_add_bitmap(HIMAGELIST list, HBITMAP bitmap) noexcept {
    try {
        return add_image(list, detail::find_bitmap(bitmap));
    } catch (...) {
        set_last_error(kErrorNotEnoughMemory);
        return -1;
    }
}

// An empty list and a bad handle both give 0; only the bad handle sets last error.
int image_list_count(HIMAGELIST list) noexcept {
    detail::ImageList* l = detail::image_lists().find(reinterpret_cast<std::uintptr_t>(list));
    if (!l) {
        set_last_error(kErrorInvalidHandle);
        return 0;
    }
    return static_cast<int>(l->images.size());
}

BOOL image_list_draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT /*style*/) noexcept {
    detail::ImageList* l = detail::image_lists().find(reinterpret_cast<std::uintptr_t>(list));
    if (!l) {
        set_last_error(kErrorInvalidHandle);
        return 0;
    }
    // Also refuses the -1 that a failed add returns, so passing that on draws nothing.
    if (index < 0 || index >= static_cast<int>(l->images.size())) {
        set_last_error(kErrorInvalidParameter);
        return 0;
    }
    return draw_icon(hdc, x, y, l->images[static_cast<std::size_t>(index)]);
}

}  // namespace host::win

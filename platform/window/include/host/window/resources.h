#pragma once
// Resource modules: dialog templates, strings, icons and bitmaps by numeric id.
//
// A resource module (M3KVRC32.DLL) is an ordinary module loaded by name with
// host::load_module. It exports one function,
//     extern "C" const host::win::ResourceTable* GetResourceTable();
// returning plain record tables that stay valid while the module is loaded. The loaders
// below look a resource up by (module, id); a module without the export, or an id it
// does not hold, fails with last error kErrorResourceTypeNotFound /
// kErrorResourceNameNotFound.
//
// How to add a dialog (or strings) to M3KVRC32
// ---------------------------------------------
// 1. Make a file of your own in outside/M3KVRC32/, e.g. preview_templates.cpp, and add
//    it to the SOURCES list in outside/M3KVRC32/CMakeLists.txt (one line).
// 2. Write the template as constant records and register it with the module's registry
//    (outside/M3KVRC32/registry.h); registrations from every file are gathered when the
//    module loads, and an id registered twice is reported by the module's tests:
//
//      #include "outside/M3KVRC32/registry.h"
//      namespace {
//      using namespace host::win;
//      constexpr DialogItemTemplate kItems[] = {
//          // class        text        id      style                         x    y   cx  cy
//          {WC_STATIC,     u"Name:",   IDC_STATIC, SS_LEFT,                  8,   10, 60, 16},
//          {WC_EDIT,       u"",        1001,   WS_TABSTOP | ES_AUTOHSCROLL,  72,  8,  160, 20, WS_EX_CLIENTEDGE},
//          {WC_BUTTON,     u"OK",      IDOK,   WS_TABSTOP | BS_DEFPUSHBUTTON, 92, 40, 70, 24},
//          {WC_BUTTON,     u"Cancel",  IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 168, 40, 70, 24},
//      };
//      constexpr DialogTemplate kNameDialog{
//          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, u"Name", 246, 72, kItems};
//      const m3kvrc::Registration kRegistration{
//          {{650, &kNameDialog}},                     // dialogs
//          {{20500, "Name"}, {20501, "Enter a name."}},  // strings (8-bit text)
//      };
//      }  // namespace
//
//    Coordinates and sizes are pixels of the dialog's client area (no dialog units);
//    every item is created WS_CHILD | WS_VISIBLE (give WS_DISABLED to start disabled;
//    hide one with show_window after creation). Items are created in table order, which
//    is also the Tab order. Item class names are the control classes of controls.h, or
//    any class registered before the dialog is created.
// 3. Icons and bitmaps are drawn by the generator outside/M3KVRC32/image_generator.cpp
//    at build time; add a drawing function there for a new id.
#include <cstdint>
#include <span>
#include <string>

#include "host/modules.h"
#include "host/window/controls.h"

namespace host::win {

struct DialogItemTemplate {
    const char16_t* class_name = nullptr;
    const char16_t* text = u"";
    int id = 0;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD ex_style = 0;
};

struct DialogTemplate {
    DWORD style = 0;
    const char16_t* caption = u"";
    int cx = 0;  // client size in pixels
    int cy = 0;
    std::span<const DialogItemTemplate> items;
    int point_size = 9;  // text size of the dialog and its controls
};

// The exported tables. Strings are 8-bit texts in the ANSI code page.
struct ResourceDialog {
    int id;
    const DialogTemplate* dialog;
};
struct ResourceString {
    int id;
    const char* text;
};
// Pixels top-down, 0xAARRGGBB; icons use alpha for transparency, bitmaps are opaque.
struct ResourceImage {
    int id;
    int width;
    int height;
    const std::uint32_t* argb;
};
struct ResourceTable {
    std::uint32_t size = sizeof(ResourceTable);
    const ResourceDialog* dialogs = nullptr;
    std::uint32_t dialog_count = 0;
    const ResourceString* strings = nullptr;
    std::uint32_t string_count = 0;
    const ResourceImage* icons = nullptr;
    std::uint32_t icon_count = 0;
    const ResourceImage* bitmaps = nullptr;
    std::uint32_t bitmap_count = 0;
    // Ids registered more than once (kept: the first); 0 in a sound module.
    std::uint32_t duplicate_count = 0;
};
using GetResourceTableFn = const ResourceTable* (*)();
inline constexpr const char* kResourceTableExport = "GetResourceTable";

HOST_WINDOW_API const DialogTemplate* find_dialog_template(host::ModuleHandle module, int id) noexcept;
// Copies the string into buffer (truncated, always terminated); its length, 0 when missing.
HOST_WINDOW_API int load_string(host::ModuleHandle module, int id, char* buffer, int size) noexcept;
// The string converted from the ANSI code page; empty with last error when missing.
HOST_WINDOW_API std::u16string load_string_w(host::ModuleHandle module, int id);
HOST_WINDOW_API HICON load_icon(host::ModuleHandle module, int id) noexcept;
HOST_WINDOW_API HBITMAP load_bitmap(host::ModuleHandle module, int id) noexcept;

// Images the window system holds (from a module or made by a caller).
HOST_WINDOW_API HICON create_icon(int width, int height, std::span<const std::uint32_t> argb) noexcept;
HOST_WINDOW_API HBITMAP create_bitmap(int width, int height, std::span<const std::uint32_t> argb) noexcept;
HOST_WINDOW_API BOOL destroy_icon(HICON icon) noexcept;
HOST_WINDOW_API BOOL delete_bitmap(HBITMAP bitmap) noexcept;
HOST_WINDOW_API SIZE get_icon_size(HICON icon) noexcept;
HOST_WINDOW_API SIZE get_bitmap_size(HBITMAP bitmap) noexcept;

// Image lists: equal-sized images drawn by index.
HOST_WINDOW_API HIMAGELIST image_list_create(int cx, int cy, UINT flags, int initial, int grow) noexcept;
HOST_WINDOW_API BOOL image_list_destroy(HIMAGELIST list) noexcept;
// The new image's index, or -1. Images of another size are scaled to the list's.
HOST_WINDOW_API int image_list_add_icon(HIMAGELIST list, HICON icon) noexcept;
HOST_WINDOW_API int image_list_add_bitmap(HIMAGELIST list, HBITMAP bitmap) noexcept;
HOST_WINDOW_API int image_list_count(HIMAGELIST list) noexcept;
HOST_WINDOW_API BOOL image_list_draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) noexcept;

}  // namespace host::win

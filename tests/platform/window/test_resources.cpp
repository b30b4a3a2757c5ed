// WINTESTRC.DLL: a resource module for the window-system tests, with two property pages
// and a dialog served through GetResourceTable as M3KVRC32 serves its own.
#include "host/api.h"
#include "host/window/resources.h"

namespace {
using namespace host::win;

const DialogItemTemplate kPageItems[] = {{WC_BUTTON, u"Change", 500, WS_TABSTOP | BS_AUTOCHECKBOX, 10, 10, 100, 20}};
const DialogTemplate kPage{WS_CHILD, u"Page", 240, 120, kPageItems};
const DialogItemTemplate kBoxItems[] = {{WC_BUTTON, u"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 70, 24}};
const DialogTemplate kBox{WS_POPUP | WS_CAPTION, u"From a module", 100, 50, kBoxItems};
const ResourceDialog kDialogs[] = {{100, &kPage}, {200, &kPage}, {300, &kBox}};
const ResourceString kStrings[] = {{20020, "Normal"}, {21030, "Vivid tone of the picture"}};

}  // namespace

M3_EXPORT const ResourceTable* GetResourceTable() {
    static const ResourceTable table = [] {
        ResourceTable t;
        t.dialogs = kDialogs;
        t.dialog_count = 3;
        t.strings = kStrings;
        t.string_count = 2;
        return t;
    }();
    return &table;
}

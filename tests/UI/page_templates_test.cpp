// The settings pages' templates as the resource module serves them: each page is made
// on the window system with every control of its template, and no two controls a
// person uses cover one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/modules.h"
#include "host/win.h"
#include "support/temp_root.h"

namespace {

using namespace host::win;

bool is_label(const DialogItemTemplate& item) {
    const std::u16string cls = item.class_name;
    if (cls == WC_STATIC) return (item.style & SS_TYPEMASK) != SS_OWNERDRAW;
    return cls == WC_BUTTON && (item.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// The part a control covers when closed: a drop-down list's height is its open list's.
RECT closed_rect(const DialogItemTemplate& item) {
    const int height = std::u16string(item.class_name) == WC_COMBOBOX ? std::min(item.cy, 24) : item.cy;
    return {item.x, item.y, item.x + item.cx, item.y + height};
}

bool overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

INT_PTR page_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

class PageTemplateTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        root_.install_module("M3KVRC32.DLL");
        module_ = host::load_module(u"M3KVRC32.DLL");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { host::free_module(module_); }

    m3test::TempRoot root_;
    host::ModuleHandle module_ = nullptr;
};

TEST_P(PageTemplateTest, MadeWithEveryControlOfItsClass) {
    const DialogTemplate* page = find_dialog_template(module_, GetParam());
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->items.empty());
    // A page is a child: a sheet-sized popup dialog holds it.
    const DialogTemplate holder{WS_POPUP | WS_CAPTION, u"Sheet", page->cx, page->cy, {}};
    HWND sheet = create_dialog_indirect_param(holder, nullptr, page_proc, 0);
    ASSERT_NE(sheet, nullptr);
    HWND dialog = create_dialog_param(module_, GetParam(), sheet, page_proc, 0);
    ASSERT_NE(dialog, nullptr);
    for (const DialogItemTemplate& item : page->items) {
        HWND control = get_dlg_item(dialog, item.id);
        ASSERT_NE(control, nullptr) << item.id;
        EXPECT_EQ(get_class_name(control), std::u16string(item.class_name)) << item.id;
    }
    destroy_window(sheet);
}

TEST_P(PageTemplateTest, ControlsAPersonUsesDoNotCoverOneAnother) {
    const DialogTemplate* page = find_dialog_template(module_, GetParam());
    ASSERT_NE(page, nullptr);
    std::vector<const DialogItemTemplate*> used;
    for (const DialogItemTemplate& item : page->items) {
        if (!is_label(item) && std::u16string(item.class_name) != UPDOWN_CLASS) used.push_back(&item);
    }
    for (std::size_t i = 0; i < used.size(); ++i) {
        for (std::size_t j = i + 1; j < used.size(); ++j) {
            EXPECT_FALSE(overlap(closed_rect(*used[i]), closed_rect(*used[j]))) << used[i]->id << " and " << used[j]->id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageTemplateTest, ::testing::Values(100, 200, 300, 400, 500));

}  // namespace

// The resource module M3KVRC32.DLL loaded by name: its table is sound, and the icons and
// bitmaps the preview and the settings pages use are there, with the sizes and
// transparency their drawing relies on.
#include <gtest/gtest.h>

#include "host/last_error.h"
#include "host/modules.h"
#include "host/win.h"
#include "support/temp_root.h"

namespace {

using namespace host::win;

// Each test gets its own root and a freshly loaded module. The table belongs to the module, so it
// may be used only until TearDown frees it. A failed assertion in SetUp skips the test body, so
// the tests can use the table without checking the pointer again.
class ResourceModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.install_module("M3KVRC32.DLL");
        module_ = host::load_module(u"M3KVRC32.DLL");
        ASSERT_NE(module_, nullptr);
        auto get = host::find_export_as<GetResourceTableFn>(module_, kResourceTableExport);
        ASSERT_NE(get, nullptr);
        table_ = get();
        ASSERT_NE(table_, nullptr);
    }
    void TearDown() override { host::free_module(module_); }

    m3test::TempRoot root_;
    host::ModuleHandle module_ = nullptr;
    const ResourceTable* table_ = nullptr;
};

TEST_F(ResourceModuleTest, EveryIdIsRegisteredOnceAndTheTablesAreSorted) {
    EXPECT_EQ(table_->duplicate_count, 0u);
    // Starting at 1 compares each id with the one before it, and an empty table passes. The strict
    // comparison also catches equal neighbours, without relying on the table's own duplicate
    // count.
    for (std::uint32_t i = 1; i < table_->dialog_count; ++i) EXPECT_LT(table_->dialogs[i - 1].id, table_->dialogs[i].id);
    for (std::uint32_t i = 1; i < table_->string_count; ++i) EXPECT_LT(table_->strings[i - 1].id, table_->strings[i].id);
    for (std::uint32_t i = 0; i < table_->dialog_count; ++i) {
        const DialogTemplate* t = table_->dialogs[i].dialog;
        ASSERT_NE(t, nullptr);
        // Every control of every template lies inside its dialog.
        for (const DialogItemTemplate& item : t->items) {
            EXPECT_GE(item.x, 0) << table_->dialogs[i].id << "/" << item.id;
            // The right edge may equal the dialog's width, since x + cx is the first column past
            // the control. The message gives the dialog id and then the control id.
            EXPECT_LE(item.x + item.cx, t->cx) << table_->dialogs[i].id << "/" << item.id;
            EXPECT_LE(item.y + item.cy, t->cy) << table_->dialogs[i].id << "/" << item.id;
        }
    }
}

// A run of ids, both ends included, that share one kind and one size. A single image has first
// equal to last.
struct ImageCase {
    int first;
    int last;
    bool icon;
    int width;
    int height;
};

// The parameter comes in through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class ResourceImageTest : public ResourceModuleTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ResourceImageTest, ImagesHaveTheirSizes) {
    const ImageCase& c = GetParam();
    for (int id = c.first; id <= c.last; ++id) {
        // Icons and bitmaps have separate loading, measuring and freeing calls, so a handle must
        // stay within its own branch. Each is freed before the next id is loaded, as a range can
        // be long: 15600 to 15680 is 81 bitmaps.
        if (c.icon) {
            HICON icon = load_icon(module_, id);
            // A missing image ends the test for the rest of its range, whereas a wrong size is
            // reported and the loop goes on.
            ASSERT_NE(icon, nullptr) << id;
            SIZE s = get_icon_size(icon);
            EXPECT_EQ(s.cx, c.width) << id;
            EXPECT_EQ(s.cy, c.height) << id;
            destroy_icon(icon);
        } else {
            HBITMAP bitmap = load_bitmap(module_, id);
            ASSERT_NE(bitmap, nullptr) << id;
            SIZE s = get_bitmap_size(bitmap);
            EXPECT_EQ(s.cx, c.width) << id;
            EXPECT_EQ(s.cy, c.height) << id;
            delete_bitmap(bitmap);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, ResourceImageTest,
                         ::testing::Values(ImageCase{10040, 10044, true, 32, 32},    // vivid tone items
                                           ImageCase{10050, 10061, true, 32, 32},    // effect items
                                           ImageCase{5000, 5004, true, 32, 32},      // page tabs
                                           ImageCase{15001, 15001, false, 180, 126},  // the 9 x 9 palette of 20 x 14 cells
                                           ImageCase{15100, 15104, false, 16, 16},
                                           ImageCase{15200, 15207, false, 16, 16},
                                           ImageCase{15300, 15311, false, 16, 16},
                                           ImageCase{15400, 15404, false, 16, 16},
                                           ImageCase{15500, 15505, false, 16, 16},
                                           ImageCase{15600, 15680, false, 16, 16}));

TEST_F(ResourceModuleTest, IconsAreTransparentAroundTheirPicture) {
    for (std::uint32_t i = 0; i < table_->icon_count; ++i) {
        const ResourceImage& icon = table_->icons[i];
        // Pixels are stored row by row with alpha in the top byte, so shifting right by 24 leaves
        // alpha alone: 0 is clear, 255 is solid.
        EXPECT_EQ(icon.argb[0] >> 24, 0u) << icon.id;  // the top-left corner shows through
        // Row 16, column 16: in an icon 32 pixels wide this is index 16 * 32 + 16 = 528.
        EXPECT_EQ(icon.argb[16 * icon.width + 16] >> 24, 255u) << icon.id;  // the middle does not
    }
}

TEST_F(ResourceModuleTest, TheEffectIconsDifferFromEachOther) {
    // Each item of the effect list must be told apart by its picture.
    for (int a = 10050; a <= 10061; ++a)
        for (int b = a + 1; b <= 10061; ++b) {
            // Both pointers start at null for every pair, so an id absent from the table stops the
            // test instead of reusing an earlier icon. The twelve ids make 66 pairs, and b starts
            // above a so that no icon meets itself.
            const ResourceImage* ia = nullptr;
            const ResourceImage* ib = nullptr;
            for (std::uint32_t i = 0; i < table_->icon_count; ++i) {
                if (table_->icons[i].id == a) ia = &table_->icons[i];
                if (table_->icons[i].id == b) ib = &table_->icons[i];
            }
            ASSERT_TRUE(ia && ib);
            // Compares all 1024 pixels, taking both icons as 32 x 32, the size that the image test
            // checks for these ids. One differing pixel is enough to pass.
            EXPECT_FALSE(std::equal(ia->argb, ia->argb + 32 * 32, ib->argb)) << a << " and " << b;
        }
}

TEST_F(ResourceModuleTest, MissingResourcesFailWithTheirError) {
    // The buffer starts with text in it, so finding it empty afterwards shows that the failed load
    // wrote a terminator.
    char buffer[16] = "x";
    // Cleared first, so the error read below must come from this load.
    host::set_last_error(0);
    EXPECT_EQ(load_string(module_, 1, buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(host::last_error(), kErrorResourceNameNotFound);
    EXPECT_EQ(load_icon(module_, 1), nullptr);
    EXPECT_EQ(find_dialog_template(module_, 1), nullptr);
    // A module that is no resource module at all.
    EXPECT_EQ(find_dialog_template(nullptr, 600), nullptr);
}

}  // namespace

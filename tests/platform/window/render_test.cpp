// Rendering checked on pixels: a push button's raised frame, a selected item's highlight,
// a disabled control's grey text; PNG output; the input script's checks.
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "window_fixture.h"

namespace wintest {
namespace {

using RenderTest = WindowTest;

// Draws controls in a small top-level window and checks the result pixel by pixel, then covers PNG
// output and the reading of input scripts. The pixel tests change a control's state, call
// capture() for a fresh picture together with the control's place in it, and sample single points
// or scan rectangles with count() and text_pixels_darkest(). Expected colours go through px(),
// which reorders a COLORREF into the 0xRRGGBB form of the captured pixels, so rgb(255, 0, 0)
// becomes 0xFF0000.
std::uint32_t px(COLORREF c) { return (static_cast<std::uint32_t>(red_of(c)) << 16) | (green_of(c) << 8) | blue_of(c); }

struct Captured {
    WindowPixels pixels;
    RECT at;  // the control's rectangle in the window's pixels
};

// Pending messages are handled first, so a repaint caused by the last state change is in the
// picture. Both rectangles are in screen coordinates, and subtracting the window's origin turns
// the control's into pixel positions.
Captured capture(HWND top, HWND control) {
    pump_pending();
    auto p = capture_window(top);
    EXPECT_TRUE(p);
    RECT cr, tr;
    get_window_rect(control, &cr);
    get_window_rect(top, &tr);
    return {*p, {cr.left - tr.left, cr.top - tr.top, cr.right - tr.left, cr.bottom - tr.top}};
}

// How many pixels of the rectangle have exactly this colour.
int count(const Captured& c, RECT r, std::uint32_t colour) {
    int n = 0;
    // Right and bottom are exclusive, as in any RECT. Each comparison adds 0 or 1 to the count.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += c.pixels.at(x, y) == colour;
    return n;
}

// The darkest pixel's value among text pixels (the ones that are not the background).
std::uint32_t text_pixels_darkest(const Captured& c, RECT r, std::uint32_t background) {
    // Compares the low byte only, which is blue. That ranks black and grey text correctly, since
    // their three channels are equal. If no pixel differs from the background, the result stays
    // 0xFFFFFF.
    std::uint32_t darkest = 0xFFFFFF;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            std::uint32_t p = c.pixels.at(x, y);
            if (p != background && (p & 0xFF) < (darkest & 0xFF)) darkest = p;
        }
    return darkest;
}

TEST_F(RenderTest, APushButtonHasARaisedFrameThatSinksWhenPressed) {
    HWND top = make_top(200, 100);
    HWND button = create_window(0, WC_BUTTON, u"Print", WS_CHILD | WS_VISIBLE, 20, 20, 80, 26, top, 1, nullptr, nullptr);
    Captured c = capture(top, button);
    // Used for the pressed picture too, as the button does not move between the two captures.
    RECT b = c.at;
    // Raised: light top-left outer edge, dark bottom-right outer edge.
    EXPECT_EQ(c.pixels.at(b.left + 10, b.top), px(get_sys_color(COLOR_3DLIGHT)));
    // Samples lie 10 pixels along each edge to keep clear of the corners, where light and dark
    // edges meet. The last row and column are bottom - 1 and right - 1.
    EXPECT_EQ(c.pixels.at(b.left, b.top + 10), px(get_sys_color(COLOR_3DLIGHT)));
    EXPECT_EQ(c.pixels.at(b.left + 10, b.bottom - 1), px(get_sys_color(COLOR_3DDKSHADOW)));
    EXPECT_EQ(c.pixels.at(b.right - 1, b.top + 10), px(get_sys_color(COLOR_3DDKSHADOW)));
    // The label is drawn inside, in the button-text colour.
    EXPECT_LT(text_pixels_darkest(c, {b.left + 3, b.top + 3, b.right - 3, b.bottom - 3}, px(get_sys_color(COLOR_BTNFACE))) & 0xFF, 0x40u);
    // Gives the button its pressed look without a click. The outer edges must then swap roles,
    // dark at the top and light at the bottom.
    send_message(button, BM_SETSTATE, 1, 0);
    Captured pressed = capture(top, button);
    EXPECT_EQ(pressed.pixels.at(b.left + 10, b.top), px(get_sys_color(COLOR_3DSHADOW)));
    EXPECT_EQ(pressed.pixels.at(b.left + 10, b.bottom - 1), px(get_sys_color(COLOR_3DHIGHLIGHT)));
}

TEST_F(RenderTest, TheSelectedListItemIsHighlightedAndOnlyIt) {
    HWND top = make_top(200, 120);
    HWND list = create_window(WS_EX_CLIENTEDGE, WC_LISTBOX, u"", WS_CHILD | WS_VISIBLE, 10, 10, 150, 90, top, 1, nullptr, nullptr);
    for (const char16_t* t : {u"Plain paper", u"Photo paper", u"Postcard"})
        send_message(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    send_message(list, LB_SETCURSEL, 1, 0);
    Captured c = capture(top, list);
    // The row height is asked from the list, so the rectangles below do not depend on the font.
    int row = static_cast<int>(send_message(list, LB_GETITEMHEIGHT, 0, 0));
    std::uint32_t highlight = px(get_sys_color(COLOR_HIGHLIGHT));
    // The 3-pixel inset keeps the list's sunken border out of the counted area, which spans the
    // three rows.
    RECT inner{c.at.left + 3, c.at.top + 3, c.at.right - 3, c.at.top + 3 + 3 * row};
    RECT row0{inner.left, inner.top, inner.right, inner.top + row};
    RECT row1{inner.left, inner.top + row, inner.right, inner.top + 2 * row};
    EXPECT_EQ(count(c, row0, highlight), 0);
    // Half the area is enough, because the text covers part of the highlighted row.
    EXPECT_GT(count(c, row1, highlight), row1.width() * row1.height() / 2);
    // The selected item's text is in the highlight-text colour (white on blue).
    EXPECT_GT(count(c, row1, px(get_sys_color(COLOR_HIGHLIGHTTEXT))), 10);
}

TEST_F(RenderTest, ADisabledControlsTextIsGrey) {
    HWND top = make_top(220, 80);
    HWND label = create_window(0, WC_STATIC, u"Saturation", WS_CHILD | WS_VISIBLE, 10, 10, 150, 20, top, 1, nullptr, nullptr);
    HWND check = create_window(0, WC_BUTTON, u"White", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 40, 150, 20, top, 2, nullptr, nullptr);
    std::uint32_t face = px(get_sys_color(COLOR_BTNFACE));
    Captured on = capture(top, label);
    EXPECT_LT(text_pixels_darkest(on, on.at, face) & 0xFF, 0x30u);  // black text
    // Both controls are disabled before the next capture, which handles the repaints this causes.
    enable_window(label, 0);
    enable_window(check, 0);
    Captured off = capture(top, label);
    std::uint32_t grey = px(get_sys_color(COLOR_GRAYTEXT));
    EXPECT_EQ(text_pixels_darkest(off, off.at, face), grey);  // no pixel darker than the grey
    Captured check_off = capture(top, check);
    // Leaves out the first 18 pixels, where the check box itself is drawn, so that its lines are
    // not taken for text.
    RECT text_part{check_off.at.left + 18, check_off.at.top, check_off.at.right, check_off.at.bottom};
    EXPECT_EQ(text_pixels_darkest(check_off, text_part, face), grey);
}

TEST_F(RenderTest, IconsShowTheBackgroundWhereTheyAreTransparent) {
    // A 32 x 32 icon: a red square in the middle, transparent around it.
    std::vector<std::uint32_t> argb(32 * 32, 0x00000000u);
    // The square covers 8 to 23 in both directions, 16 x 16 pixels with full alpha.
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x) argb[y * 32 + x] = 0xFFFF0000u;
    HICON icon = create_icon(32, 32, argb);
    ASSERT_NE(icon, nullptr);
    HWND top = make_top(120, 60);
    HWND picture = create_window(0, WC_STATIC, u"", WS_CHILD | WS_VISIBLE | SS_ICON, 10, 10, 32, 32, top, 1, nullptr, nullptr);
    send_message(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    Captured c = capture(top, picture);
    // The point (2, 2) lies in the transparent border and shows the window's face colour, while
    // (16, 16) lies in the square.
    EXPECT_EQ(c.pixels.at(c.at.left + 2, c.at.top + 2), px(get_sys_color(COLOR_BTNFACE)));
    EXPECT_EQ(c.pixels.at(c.at.left + 16, c.at.top + 16), 0xFF0000u);
    // An image list keeps the icon at its own size: 16 x 16, the square now 8 x 8.
    HIMAGELIST list = image_list_create(16, 16, ILC_COLOR32, 1, 1);
    // The first icon gets index 0. A null icon is refused with -1 and adds nothing, so index 1 is
    // still out of range when drawn below.
    EXPECT_EQ(image_list_add_icon(list, icon), 0);
    EXPECT_EQ(image_list_add_icon(list, nullptr), -1);
    HDC hdc = get_dc(top);
    // A white patch under the image tells transparent pixels apart from the window's own grey.
    fill_rect(hdc, {60, 10, 76, 26}, rgb(255, 255, 255));
    EXPECT_TRUE(image_list_draw(list, 0, hdc, 60, 10, ILD_TRANSPARENT));
    EXPECT_FALSE(image_list_draw(list, 1, hdc, 60, 10, ILD_TRANSPARENT));
    release_dc(top, hdc);
    // The image was drawn straight to the device context, where a later repaint could wipe it out,
    // so the window is captured without the message handling that capture() does first.
    auto p = capture_window(top);
    EXPECT_EQ(p->at(61, 11), 0xFFFFFFu);
    // At half size the square covers 4 to 11, so drawn at (60, 10) it fills 64 to 71 across and 14
    // to 21 down. (68, 18) is inside; (61, 11) and (73, 23) are outside.
    EXPECT_EQ(p->at(68, 18), 0xFF0000u);
    EXPECT_EQ(p->at(73, 23), 0xFFFFFFu);
    image_list_destroy(list);
    destroy_icon(icon);
    EXPECT_FALSE(destroy_icon(icon));  // a stale icon handle is refused
}

TEST_F(RenderTest, AWindowRendersToAPngWithItsCaption) {
    HWND top = make_top(120, 60);
    // The process id keeps test programs running at the same time from sharing a file.
    auto file = std::filesystem::temp_directory_path() / ("window-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(render_window_png(top, file));
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    EXPECT_EQ(png_get_image_width(png, info), 122u);
    // The picture is larger than the 120 x 60 the window was made with: 2 pixels wider and 24 + 2
    // = 26 taller.
    EXPECT_EQ(png_get_image_height(png, info), 60u + 24u + 2u);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    std::filesystem::remove(file);
    EXPECT_FALSE(render_window_png(top, "/nonexistent-folder/x.png"));
}

// A script with one faulty line, and a part of the error text it must produce.
struct BadScript {
    const char* text;
    const char* message;
};

class ScriptParseTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptParseTest, ABadLineIsRefusedWithItsNumber) {
    host::Status st = set_input_script(GetParam().text);
    ASSERT_FALSE(st);
    EXPECT_NE(st.message().find(GetParam().message), std::string::npos) << st.message();
    clear_input_script();
}

INSTANTIATE_TEST_SUITE_P(Lines, ScriptParseTest,
                         ::testing::Values(BadScript{"jump 3\n", "line 1: unknown command \"jump\""},
                                           BadScript{"# fine\nclick\n", "line 2: \"click\" needs 1"},
                                           BadScript{"click ok\n", "bad control id \"ok\""},
                                           BadScript{"pick 3 first\n", "bad number \"first\""},
                                           BadScript{"key ctrl+q\n", "unknown key \"ctrl+q\""},
                                           BadScript{"type 1001\n", "\"type\" needs text"},
                                           BadScript{"wait -5\n", "bad wait"}));

TEST_F(RenderTest, AMissingScriptFileIsAClearError) {
    host::Status st = load_input_script("/nonexistent/script.txt");
    ASSERT_FALSE(st);
    EXPECT_NE(st.message().find("cannot read the input script"), std::string::npos);
    // Arguments are writable arrays because argv holds char*, and the list ends with a null
    // pointer as main() would receive it.
    char arg0[] = "prog", arg1[] = "--script", arg2[] = "/nonexistent/x", arg3[] = "rest";
    char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
    int argc = 4;
    std::string error;
    EXPECT_FALSE(take_script_option(argc, argv, &error));
    EXPECT_NE(error.find("/nonexistent/x"), std::string::npos);
}

TEST_F(RenderTest, TheScriptOptionIsTakenOutOfTheArguments) {
    auto file = std::filesystem::temp_directory_path() / ("script-" + std::to_string(::getpid()) + ".txt");
    {
        FILE* f = std::fopen(file.c_str(), "w");
        std::fputs("snapshot shot.png\n", f);
        std::fclose(f);
    }
    // These strings own the text argv points to, so they must live as long as argv is used.
    std::string a1 = "--script", a2 = file.string();
    char arg0[] = "prog", arg3[] = "rest";
    char* argv[] = {arg0, a1.data(), a2.data(), arg3, nullptr};
    int argc = 4;
    std::string error;
    ASSERT_TRUE(take_script_option(argc, argv, &error)) << error;
    // The option and its value are removed and the rest moves down: 4 - 2 = 2 arguments, "prog"
    // and "rest".
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "rest");
    // Snapshot paths are relative to the script's folder.
    HWND top = make_top(50, 40);
    (void)top;
    EXPECT_TRUE(pump_until([] { return script_finished(); }));
    auto shots = script_snapshots();
    // Stops here if there is no snapshot, as the lines below read shots[0].
    ASSERT_EQ(shots.size(), 1u) << script_error();
    EXPECT_EQ(shots[0], file.parent_path() / "shot.png");
    EXPECT_TRUE(std::filesystem::exists(shots[0]));
    std::filesystem::remove(shots[0]);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace wintest

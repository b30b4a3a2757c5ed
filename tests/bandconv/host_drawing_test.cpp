// PlayEmfBits32 and OutlineText drawing on a window's device context.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "band_fixture.h"
#include "bandconv/metafile_file.h"
#include "host/draw/metafile.h"
#include "host/win.h"

namespace bandtest {
namespace {

using namespace host::win;

// Both sides of the window, and the limit of the pixel scans.
constexpr int kSide = 200;
constexpr COLORREF kWhite = rgb(255, 255, 255);

// A visible window that paints nothing itself, so what a test draws stays.
class WindowCanvas : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Answering 1 claims the background is erased, so no default brush paints over the
            // test's drawing.
            if (m == WM_ERASEBKGND) return 1;
            if (m == WM_PAINT) {
                PAINTSTRUCT ps;
                // The begin and end pair marks the window as painted although nothing is drawn;
                // without it Win32 keeps sending WM_PAINT.
                begin_paint(h, &ps);
                end_paint(h, &ps);
                return 0;
            }
            return def_window_proc(h, m, w, l);
        };
        wc.lpszClassName = u"BandconvCanvas";
        register_class(wc);
        window_ = create_window(0, u"BandconvCanvas", u"", WS_POPUP | WS_VISIBLE, 0, 0, kSide, kSide, nullptr, 0,
                                nullptr, nullptr);
        // A fatal failure in SetUp keeps the test body from running with a null window or context.
        ASSERT_NE(window_, nullptr);
        hdc_ = get_dc(window_);
        ASSERT_NE(hdc_, nullptr);
        // The checks below compare against this white ground.
        fill_rect(hdc_, {0, 0, kSide, kSide}, kWhite);
    }
    void TearDown() override {
        // The context belongs to the window, so it is released first.
        release_dc(window_, hdc_);
        destroy_window(window_);
    }
    COLORREF at(int x, int y) const { return get_pixel(hdc_, x, y); }
    // Dark runs along row y from x0 up to x1.
    int dark_runs(int y, int x0, int x1) const {
        int runs = 0;
        bool dark = false;
        for (int x = x0; x < x1; ++x) {
            // Only red is looked at, which is enough for black strokes on white; a half-covered
            // edge pixel counts as dark below 128.
            const bool now = red_of(at(x, y)) < 128;
            // Counts the step from light to dark only, so light, dark, dark, light, dark makes two
            // runs.
            if (now && !dark) ++runs;
            dark = now;
        }
        return runs;
    }
    // Samples every third pixel in both directions, 67 by 67 points, to keep the number of pixel
    // reads low.
    bool untouched() const {
        for (int y = 0; y < kSide; y += 3)
            for (int x = 0; x < kSide; x += 3)
                if (at(x, y) != kWhite) return false;
        return true;
    }
    // Writes a header of zeros with the data's size at its offset, then the metafile itself.
    // stored_size puts a false size in the header for the tests of bad files. The file goes to the
    // root's folder C, which the library sees as drive C:.
    std::string write_stored_metafile(const char* name, std::span<const std::uint8_t> emf,
                                      std::optional<std::uint32_t> stored_size = {}) const {
        std::string file(bandconv::kMetafileHeaderBytes, '\0');
        const std::uint32_t size = stored_size.value_or(static_cast<std::uint32_t>(emf.size()));
        std::memcpy(file.data() + bandconv::kMetafileSizeOffset, &size, sizeof size);
        file.append(reinterpret_cast<const char*>(emf.data()), emf.size());
        library_.root().write_file("C", name, file);
        return std::string("C:\\") + name;
    }

    Library library_;
    HWND window_ = nullptr;
    HDC hdc_ = nullptr;
};

// Red top-left and blue bottom-right quarters of a 100 x 100 picture.
std::vector<std::uint8_t> quarters_metafile() {
    // At 254 dpi ten pixels are exactly one millimetre, so the 100-pixel picture measures 10 mm
    // without rounding.
    host::draw::MetafileRecorder recorder(host::draw::ReferenceDevice::at_dpi({100, 100}, 254), {});
    host::draw::DeviceContext dc(recorder);
    dc.fill_rect({0, 0, 50, 50}, host::draw::Rgb{255, 0, 0});
    dc.fill_rect({50, 50, 100, 100}, host::draw::Rgb{0, 0, 255});
    auto bytes = recorder.close();
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

TEST_F(WindowCanvas, PlayEmfBitsFitsTheStoredPictureIntoTheRectangle) {
    const std::string file = write_stored_metafile("picture.emf", quarters_metafile());
    // The rectangle is 100 by 100 like the picture, so points are only shifted by 20: (40, 40)
    // shows the picture's (20, 20), in the red quarter, and (100, 100) its (80, 80), in the blue
    // one.
    const R4Rect rect{20, 20, 120, 120};
    EXPECT_EQ(library_.get<PlayEmfBits32Fn>("PlayEmfBits32")(hdc_, &rect, file.c_str()), -1) << "as callers expect";
    EXPECT_EQ(at(40, 40), rgb(255, 0, 0));
    EXPECT_EQ(at(100, 100), rgb(0, 0, 255));
    EXPECT_EQ(at(10, 10), kWhite) << "outside the rectangle";
    EXPECT_EQ(at(130, 130), kWhite);
}

TEST_F(WindowCanvas, PlayEmfBitsDrawsNothingFromABadFile) {
    const std::vector<std::uint8_t> emf = quarters_metafile();
    // As long as the real metafile, so the stored size is right and only the content is wrong.
    std::vector<std::uint8_t> garbage(emf.size(), 0x5A);
    struct Case {
        std::string file;
        const char* why;
    };
    library_.root().write_file("C", "short.emf", std::string(100, '\0'));
    // The sizes probe the borders: one byte too many, none at all, and one so near 2^32 that
    // adding the header length in 32 bits would wrap. The cut file stores its own halved length,
    // so only the metafile's content can give it away.
    const Case cases[] = {
        {"C:\\missing.emf", "a missing file"},
        {"C:\\short.emf", "shorter than its header"},
        {write_stored_metafile("beyond.emf", emf, static_cast<std::uint32_t>(emf.size() + 1)), "size beyond the file"},
        {write_stored_metafile("huge.emf", emf, 0xFFFFFFF0u), "a huge stored size"},
        {write_stored_metafile("zero.emf", emf, 0), "no metafile data"},
        {write_stored_metafile("garbage.emf", garbage), "bytes that are no metafile"},
        {write_stored_metafile("cut.emf", std::span(emf).first(emf.size() / 2)), "a metafile cut short"},
    };
    const R4Rect rect{0, 0, kSide, kSide};
    for (const Case& c : cases) {
        // The call returns -1 for a good picture too, so the canvas is what shows that nothing was
        // drawn.
        EXPECT_EQ(library_.get<PlayEmfBits32Fn>("PlayEmfBits32")(hdc_, &rect, c.file.c_str()), -1) << c.why;
        EXPECT_TRUE(untouched()) << c.why;
    }
    // A good file, so that only the rectangle or the context can be the reason for drawing
    // nothing.
    const std::string good = write_stored_metafile("good.emf", emf);
    // Left equals right, so the width is 0 although the height is 70.
    const R4Rect empty{50, 50, 50, 120};
    std::uint8_t not_a_dc = 0;
    library_.get<PlayEmfBits32Fn>("PlayEmfBits32")(hdc_, &empty, good.c_str());
    library_.get<PlayEmfBits32Fn>("PlayEmfBits32")(&not_a_dc, &rect, good.c_str());
    EXPECT_TRUE(untouched()) << "an empty rectangle, a pointer that is no device context";
}

TEST_F(WindowCanvas, OutlineTextStrokesTheGlyphsOutlines) {
    host::draw::DeviceContext* dc = device_context(hdc_);
    ASSERT_NE(dc, nullptr);
    dc->set_font(host::draw::Font{"DejaVu Sans", 120, 700});
    dc->set_pen(host::draw::Pen{host::draw::PenStyle::Solid, {0, 0, 0}, 1});
    auto outline = library_.get<OutlineTextFn>("OutlineText");
    // Of "II" only the first letter: a bold stem at 120 pixels is far wider than the pen.
    EXPECT_EQ(outline(hdc_, 10, 10, "II", 1), -1) << "as callers expect";
    int stem_runs = 0;
    // Takes the highest count of seven rows through the letter. A filled stem would give one run,
    // an outlined one gives two.
    for (int y = 40; y < 110; y += 10) stem_runs = std::max(stem_runs, dark_runs(y, 0, kSide / 2));
    EXPECT_EQ(stem_runs, 2) << "the stem's two edges, its inside left unfilled";
    int right_half = 0;
    for (int y = 0; y < kSide; ++y) right_half += dark_runs(y, kSide / 2, kSide);
    EXPECT_EQ(right_half, 0) << "the second letter lies beyond the length";
}

TEST_F(WindowCanvas, OutlineTextRefusesWhatItCannotDraw) {
    auto outline = library_.get<OutlineTextFn>("OutlineText");
    std::uint8_t not_a_dc = 0;
    // Success returns -1 as well, so these results alone prove little; the untouched canvas
    // afterwards does.
    EXPECT_EQ(outline(hdc_, 10, 10, nullptr, 4), -1);
    EXPECT_EQ(outline(hdc_, 10, 10, "Text", 0), -1);
    EXPECT_EQ(outline(hdc_, 10, 10, "Text", -5), -1);
    EXPECT_EQ(outline(&not_a_dc, 10, 10, "Text", 4), -1);
    EXPECT_TRUE(untouched());
    // A length past the text's zero stops at the zero.
    const char text[] = "I";
    // This call may draw, so it comes after the check that the canvas is untouched.
    EXPECT_EQ(outline(hdc_, 10, 10, text, 4096), -1);
}

}  // namespace
}  // namespace bandtest

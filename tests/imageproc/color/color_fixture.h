#pragma once
// Small YCbCr 4:2:2 pictures and the record that hands them to colour processing.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/image_proc_param.h"
#include "common/image_settings.h"
#include "common/shot_info.h"

namespace m3::imageproc::color::testing {

struct Ycc {
    int y, cb, cr;
};

// A packed picture (RowLength = Width), pixel x at byte 2x of its row, chroma per pair.
class Picture {
public:
    Picture(int width, int height) : width_(width), height_(height), bytes_(size_t(stride()) * height) {}

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] int stride() const { return ((width_ + 1) & ~1) * 2; }
    [[nodiscard]] std::vector<std::uint8_t>& bytes() { return bytes_; }
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    void fill(Ycc c) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) set(x, y, c);
    }
    // Sets the pixel's Y and its pair's chroma.
    void set(int x, int y, Ycc c) {
        std::uint8_t* p = &bytes_[size_t(y) * stride() + size_t(x) * 2];
        p[0] = std::uint8_t(c.y);
        std::uint8_t* pair = &bytes_[size_t(y) * stride() + size_t(x / 2) * 4];
        pair[1] = std::uint8_t(c.cb);
        pair[3] = std::uint8_t(c.cr);
    }
    [[nodiscard]] int luma(int x, int y) const { return bytes_[size_t(y) * stride() + size_t(x) * 2]; }
    [[nodiscard]] Ycc at(int x, int y) const {
        const std::uint8_t* pair = &bytes_[size_t(y) * stride() + size_t(x / 2) * 4];
        return {luma(x, y), pair[1], pair[3]};
    }
    // A smooth photo-like pattern: gradients of luminance and chroma with some texture.
    void fill_pattern(unsigned seed = 1) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = int((seed >> 16) % 9) - 4;
                set(x, y, {std::clamp(30 + 200 * x / std::max(1, width_ - 1) + noise, 0, 255),
                           std::clamp(128 + 60 * y / std::max(1, height_) - 30, 0, 255),
                           std::clamp(100 + 70 * x / std::max(1, width_), 0, 255)});
            }
    }

private:
    int width_, height_;
    std::vector<std::uint8_t> bytes_;
};

// The whole picture as one block and as the region, processed in place.
struct Job {
    ImageSettings settings{};
    ShotInfo shot{};
    ImageProcParam param{};

    explicit Job(Picture& picture, std::uint8_t color_mode = 1) {
        param.Source = picture.bytes().data();
        param.Destination = picture.bytes().data();
        param.Capacity = std::uint32_t(picture.bytes().size());
        param.RowLength = picture.width();
        param.Width = std::uint32_t(picture.width());
        param.Rows = param.TotalRows = std::uint32_t(picture.height());
        param.ReferenceWidth = std::uint32_t(picture.width());
        param.RegionWidth = picture.width();
        param.RegionHeight = picture.height();
        param.SourceFormat = param.DestinationFormat = kFormatYcc422;
        param.Flags = kFirstBlock | kLastBlock;
        param.ColorMode = color_mode;
        param.ShotInfo = &shot;
        param.ImageSettings = &settings;
    }
};

}  // namespace m3::imageproc::color::testing

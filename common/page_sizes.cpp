/*
 * Works out the source area and image size for a paper pair, each also rounded up by round_up_16,
 * and the source scaled to the image. page_sizes takes both areas from the group that frame
 * selects, then passes the unrounded ones to fitted_size.
 */
#include "common/page_sizes.h"

namespace m3 {

const PaperPoint* paper_group(const PaperInfo& paper, std::int16_t frame) {
    return frame == 1 ? paper.Bordered : paper.Borderless;
}

PaperInfo oriented_paper(const PaperInfo& paper, bool landscape) {
    PaperInfo oriented = paper;
    if (!landscape)
        return oriented;
    // Both pointers lead into the copy, so the caller's paper stays as it was.
    for (auto* group : {oriented.Bordered, oriented.Borderless}) {
        for (int i = 0; i < 5; ++i) {
            // Packed fields: swapped by value, never through references.
            const std::int32_t x = group[i].x;
            group[i].x = group[i].y;
            group[i].y = x;
        }
    }
    return oriented;
}

SizePair fitted_size(SizePair source, SizePair image, std::int16_t frame) {
    if (source.Width <= 0 || source.Height <= 0) {
        return SizePair{0, 0};
    }
    // Scales are compared in truncated thousandths. For source 1000x1500 and image 800x1000 they
    // are 800 and 666: frame 1 takes the smaller and gives 666x1000, inside the image; other
    // frames take the larger and give 800x1200, covering it.
    const std::int32_t ratio_w = image.Width * 1000 / source.Width;
    const std::int32_t ratio_h = image.Height * 1000 / source.Height;
    const SizePair by_width{image.Width, source.Height * image.Width / source.Width};
    const SizePair by_height{source.Width * image.Height / source.Height, image.Height};
    if (frame == 1) {
        return ratio_w < ratio_h ? by_width : by_height;
    }
    return ratio_w < ratio_h ? by_height : by_width;
}

PageSizes page_sizes(const PaperInfo& paper, const PaperInfo& output_paper, std::int16_t frame) {
    const PaperPoint src = paper_group(paper, frame)[kPaperImageSize];
    const PaperPoint img = paper_group(output_paper, frame)[kPaperImageSize];
    PageSizes s{};
    s.source_area = SizePair{src.x, src.y};
    s.source_area16 = SizePair{round_up_16(src.x), round_up_16(src.y)};
    s.image_size = SizePair{img.x, img.y};
    s.image_size16 = SizePair{round_up_16(img.x), round_up_16(img.y)};
    s.fitted = fitted_size(s.source_area, s.image_size, frame);
    return s;
}

}  // namespace m3

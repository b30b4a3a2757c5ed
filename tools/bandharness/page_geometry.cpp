#include "page_geometry.h"

#include <algorithm>

namespace bandharness {
namespace {

constexpr std::int16_t kPortrait = 1;
constexpr std::int16_t kLandscape = 2;
constexpr std::uint32_t kPhotoPaper = 258;
constexpr std::int16_t kHighQuality = -4;
constexpr std::int16_t kColour = 2;
constexpr std::int32_t kDpi = 300;

const m3::PaperInfo* find_paper(const std::vector<m3::PaperInfo>& papers, std::int16_t code) {
    const auto it = std::find_if(papers.begin(), papers.end(), [&](const m3::PaperInfo& p) { return p.Code == code; });
    return it == papers.end() ? nullptr : &*it;
}

// The printable image of a paper in the job's orientation and border mode.
m3::SizePair image_area(const m3::PaperInfo& paper, const JobChoices& c) {
    const m3::PaperPoint p = (c.border ? paper.Bordered : paper.Borderless)[m3::kPaperImageSize];
    return c.landscape ? m3::SizePair{p.y, p.x} : m3::SizePair{p.x, p.y};
}

// The rendered page scaled onto the printer image with its proportions kept: inside it
// with a border, covering it without.
m3::SizePair fitted(m3::SizePair source, m3::SizePair image, bool border) {
    if (source.Width <= 0 || source.Height <= 0) {
        return {0, 0};
    }
    const std::int32_t ratio_w = image.Width * 1000 / source.Width;
    const std::int32_t ratio_h = image.Height * 1000 / source.Height;
    const m3::SizePair full_width{image.Width, source.Height * image.Width / source.Width};
    const m3::SizePair full_height{source.Width * image.Height / source.Height, image.Height};
    if (border) {
        return ratio_w < ratio_h ? full_width : full_height;
    }
    return ratio_w < ratio_h ? full_height : full_width;
}

}  // namespace

m3::JobPageInfo job_record(const JobChoices& c) {
    m3::JobPageInfo r{};
    r.SpecVersion = 0x401;
    r.MediaType = kPhotoPaper;
    r.XResolution = kDpi;
    r.YResolution = kDpi;
    r.Orientation = c.landscape ? kLandscape : kPortrait;
    r.PaperSize = c.paper;
    r.OutputPaperSize = c.output_paper;
    r.Scale = 100;
    r.Copies = c.copies;
    r.PrintQuality = kHighQuality;
    r.Color = kColour;
    r.AspectRatio = c.keep_aspect ? 1 : 0;
    r.NupSetting = 1;
    r.Frame = c.border ? 1 : 0;
    r.Reserved34 = 2;
    r.Reserved35 = 2;
    r.CommentMode = 2;
    const std::size_t n = std::min<std::size_t>(c.title.size(), 127);
    std::copy_n(c.title.begin(), n, r.DocumentTitle);
    return r;
}

std::variant<m3::JobPageInfo, std::string> page_record(const std::vector<m3::PaperInfo>& papers, const JobChoices& c) {
    const m3::PaperInfo* paper = find_paper(papers, c.paper);
    const m3::PaperInfo* output = find_paper(papers, c.output_paper);
    for (auto [found, code] : {std::pair{paper, c.paper}, std::pair{output, c.output_paper}}) {
        if (found == nullptr) {
            std::string known;
            for (const m3::PaperInfo& p : papers) {
                known += (known.empty() ? "" : ", ") + std::to_string(p.Code);
            }
            return "paper code " + std::to_string(code) + " is not in the model's paper table (known: " + known + ")";
        }
    }
    m3::JobPageInfo r = job_record(c);
    r.SourceArea = image_area(*paper, c);
    r.ImageSize = image_area(*output, c);
    if (r.SourceArea.Width <= 0 || r.SourceArea.Height <= 0 || r.ImageSize.Width <= 0 || r.ImageSize.Height <= 0) {
        return std::string("the model's paper table gives an empty printable area");
    }
    r.SourceArea16 = {round_up16(r.SourceArea.Width), round_up16(r.SourceArea.Height)};
    r.DeviceExtent = r.SourceArea16;
    r.ImageSize16 = {round_up16(r.ImageSize.Width), round_up16(r.ImageSize.Height)};
    r.FittedSize = fitted(r.SourceArea, r.ImageSize, c.border);
    return r;
}

}  // namespace bandharness

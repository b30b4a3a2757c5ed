/*
 * Turns the user's job choices into the records that describe the job and its page. The job record
 * holds what needs no paper table; the page record starts as a copy of it and gains the sizes
 * worked out from two table entries, the paper printed for and the paper in the printer. A missing
 * paper or an empty area ends in an error instead of a record.
 */
#include "page_geometry.h"

#include <algorithm>

#include "common/driver_devmode.h"
#include "common/page_sizes.h"

namespace bandharness {
namespace {

constexpr std::uint32_t kPhotoPaper = 258;
constexpr std::int16_t kHighQuality = -4;
constexpr std::int16_t kColour = 2;
constexpr std::int32_t kDpi = 300;

// Returns a pointer into the caller's vector, so it lasts only while that vector is unchanged. The
// first entry wins if a code appears twice; null means none.
const m3::PaperInfo* find_paper(const std::vector<m3::PaperInfo>& papers, std::int16_t code) {
    const auto it = std::find_if(papers.begin(), papers.end(), [&](const m3::PaperInfo& p) { return p.Code == code; });
    return it == papers.end() ? nullptr : &*it;
}

}  // namespace

m3::JobPageInfo job_record(const JobChoices& c) {
    m3::JobPageInfo r{};
    r.SpecVersion = 0x401;
    r.MediaType = kPhotoPaper;
    r.XResolution = kDpi;
    r.YResolution = kDpi;
    r.Orientation = c.landscape ? m3::kLandscape : m3::kPortrait;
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
    // Longer titles are cut to 127 UTF-16 units. The record was zeroed above, so the rest of the
    // field stays zero.
    const std::size_t n = std::min<std::size_t>(c.title.size(), 127);
    std::copy_n(c.title.begin(), n, r.DocumentTitle);
    return r;
}

host::Result<m3::JobPageInfo> page_record(const std::vector<m3::PaperInfo>& papers, const JobChoices& c) {
    const m3::PaperInfo* paper = find_paper(papers, c.paper);
    const m3::PaperInfo* output = find_paper(papers, c.output_paper);
    // Both pointers are checked before they are dereferenced below. If both papers are missing,
    // the message names the one printed for.
    for (auto [found, code] : {std::pair{paper, c.paper}, std::pair{output, c.output_paper}}) {
        if (found == nullptr) {
            std::string known;
            for (const m3::PaperInfo& p : papers) {
                known += (known.empty() ? "" : ", ") + std::to_string(p.Code);
            }
            return host::Error{"paper code " + std::to_string(code) + " is not in the model's paper table (known: " +
                               known + ")"};
        }
    }
    m3::JobPageInfo r = job_record(c);
    const std::int16_t frame = c.border ? 1 : 0;
    const m3::PageSizes sizes =
        m3::page_sizes(m3::oriented_paper(*paper, c.landscape), m3::oriented_paper(*output, c.landscape), frame);
    r.SourceArea = sizes.source_area;
    r.ImageSize = sizes.image_size;
    if (r.SourceArea.Width <= 0 || r.SourceArea.Height <= 0 || r.ImageSize.Width <= 0 || r.ImageSize.Height <= 0) {
        return host::Error{"the model's paper table gives an empty printable area"};
    }
    r.SourceArea16 = sizes.source_area16;
    // Copies the field set just above, so the order matters.
    r.DeviceExtent = r.SourceArea16;
    r.ImageSize16 = sizes.image_size16;
    r.FittedSize = sizes.fitted;
    return r;
}

}  // namespace bandharness

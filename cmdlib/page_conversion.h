#pragma once
// Turning the collected page into the printer's image: YCbCr 4:2:2 in place in the page
// buffer, colour processing and edge enhancement over it, then one copy into the
// converted-image buffer the image exports hand out.
#include "cmdlib/page_state.h"
#include "cmdlib/result.h"
#include "common/image_settings.h"
#include "common/job_page_info.h"
#include "common/shot_info.h"
#include "host/modules.h"

namespace m3::cmd {

struct ConversionTarget {
    PageState& state;
    const JobPageInfo& page;  // the library's copy, turned to portrait
    bool nt_platform;
    host::ModuleHandle image_library;
    const ShotInfo* shot;
    ImageSettings* settings;
};

// The part of the page that colour processing and the edge filter change: the fitted
// image of a page scaled with its aspect ratio kept, otherwise the whole page.
struct Region {
    std::int32_t x, y, width, height;
};
Region processing_region(const JobPageInfo& page, std::int32_t width, std::int32_t height) noexcept;

// NoImageLibrary without the three image-library entries; BadArgument without a page
// or when the image library refuses the page; BufferFull for a page already converted
// (its buffer no longer holds RGB pixels).
Result convert_page(ConversionTarget target) noexcept;

}  // namespace m3::cmd

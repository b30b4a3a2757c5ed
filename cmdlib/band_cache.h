#pragma once
// Collecting the rendered bands of a page in the page buffer: portrait bands appended
// from the top, landscape strips (right to left) turned clockwise and stacked from the
// bottom, scaled band by band through the image library when the application printed
// for another paper than the one in the printer.
#include "cmdlib/page_state.h"
#include "cmdlib/result.h"
#include "common/band_info.h"
#include "common/job_page_info.h"
#include "host/modules.h"

namespace m3::cmd {

struct BandTarget {
    PageState& state;
    const JobPageInfo& page;  // the library's copy, turned to portrait
    bool nt_platform;
    host::ModuleHandle image_library;  // needed only for scaling
};

// Places one band. A band record is untrusted: null bits, sizes that are not positive
// or absurd, and a band narrower than the part of the page it must cover are refused
// (BadArgument) before any pixel is read.
Result cache_band(BandTarget target, const BandInfo* band) noexcept;

}  // namespace m3::cmd

#pragma once
// The image library's entries the page path calls, looked up by name in the bound module
// each time a page operation needs them.
#include <cstdint>

#include "common/image_proc_param.h"
#include "common/resize_records.h"
#include "host/modules.h"

namespace m3::cmd {

using ImageBlockFn = std::uint32_t (*)(ImageProcParam*);
using ImageResizeFn = std::uint32_t (*)(ResizeSource*, ResizeTarget*);

struct ResizeEntries {
    ImageResizeFn plan = nullptr;     // "ImageProc_ConvSizeCal"
    ImageResizeFn produce = nullptr;  // "ImageProc_ConvSize"
    bool complete() const noexcept { return plan != nullptr && produce != nullptr; }
};

struct ConversionEntries {
    ImageBlockFn format_trans = nullptr;      // "ImageProc_FormatTrans"
    ImageBlockFn color_processing = nullptr;  // "ImageProc_ColorProcessing"
    ImageBlockFn edge = nullptr;              // "ImageProc_Edge"
    bool complete() const noexcept {
        return format_trans != nullptr && color_processing != nullptr && edge != nullptr;
    }
};

// Entries of `library` (all null for a null handle).
ResizeEntries find_resize_entries(host::ModuleHandle library) noexcept;
ConversionEntries find_conversion_entries(host::ModuleHandle library) noexcept;

// Both results count as a processed block.
constexpr bool block_done(std::uint32_t code) noexcept { return code == IMGPROC_OK || code == IMGPROC_CONTINUE; }

}  // namespace m3::cmd

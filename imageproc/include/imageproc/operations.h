#pragma once
// The block operations of the image library. Each takes the caller's record, works on the
// buffers it names and returns one of the IMGPROC_ result codes; none keeps a pointer.
#include <cstdint>

#include "common/image_proc_param.h"
#include "common/resize_records.h"
#include "common/rle_decode_param.h"

namespace m3::imageproc {

using ResultCode = std::uint32_t;

[[nodiscard]] ResultCode translate_format(ImageProcParam& p);
[[nodiscard]] ResultCode rotate(ImageProcParam& p);
[[nodiscard]] ResultCode encode_runs(ImageProcParam& p);
[[nodiscard]] ResultCode decode_runs(RleDecodeParam& p);
[[nodiscard]] ResultCode plan_resize(const ResizeSource& source, ResizeTarget& target);
[[nodiscard]] ResultCode resize(ResizeSource& source, ResizeTarget& target);
[[nodiscard]] ResultCode enhance_edges(ImageProcParam& p);

}  // namespace m3::imageproc

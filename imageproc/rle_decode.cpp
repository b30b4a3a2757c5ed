#include "imageproc/operations.h"

namespace m3::imageproc {

ResultCode decode_runs(RleDecodeParam&) { return IMGPROC_BAD_FORMAT; }

}  // namespace m3::imageproc

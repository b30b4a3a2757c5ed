#include "imageproc/operations.h"

namespace m3::imageproc {

ResultCode plan_resize(const ResizeSource&, ResizeTarget&) { return IMGPROC_BAD_FORMAT; }

}  // namespace m3::imageproc

#include "imageproc/operations.h"

namespace m3::imageproc {

ResultCode resize(ResizeSource&, ResizeTarget&) { return IMGPROC_BAD_FORMAT; }

}  // namespace m3::imageproc

#include "imageproc/operations.h"

namespace m3::imageproc {

ResultCode enhance_edges(ImageProcParam&) { return IMGPROC_BAD_FORMAT; }

}  // namespace m3::imageproc

#include "imageproc/operations.h"

namespace m3::imageproc {

ResultCode encode_runs(ImageProcParam&) { return IMGPROC_BAD_FORMAT; }

}  // namespace m3::imageproc

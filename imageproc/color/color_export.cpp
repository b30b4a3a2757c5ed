// The colour-processing export of M3KVCA.DLL: converts the record pointer, calls the core
// and maps a missing record or an escaping exception to a result code.
#include <cstdint>

#include "common/image_proc_param.h"
#include "host/api.h"
#include "imageproc/color/color_processing.h"

M3_EXPORT std::uint32_t ImageProc_ColorProcessing(m3::ImageProcParam* p) {
    if (p == nullptr) return m3::IMGPROC_BAD_SIZE;
    try {
        return m3::imageproc::color::process_color(*p);
    } catch (...) {
        return m3::IMGPROC_BAD_SIZE;
    }
}

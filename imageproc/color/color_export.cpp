// The colour-processing export of M3KVCA.DLL: converts the record pointer, calls the core
// and maps a missing record or an escaping exception to a result code.
#include <cstdint>

#include "common/image_proc_param.h"
#include "host/api.h"
#include "host/export_guard.h"
#include "imageproc/color/color_processing.h"

M3_EXPORT std::uint32_t ImageProc_ColorProcessing(m3::ImageProcParam* p) {
    constexpr std::uint32_t kRefused = m3::IMGPROC_BAD_SIZE;
    if (p == nullptr)
        return kRefused;
    return host::guard_export(kRefused, [&] { return m3::imageproc::color::process_color(*p); });
}

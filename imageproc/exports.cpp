// The exports of M3KVCA.DLL: each converts its arguments, calls the core and maps a
// missing record or an escaping exception to a result code.
#include <cstdint>

#include "host/api.h"
#include "host/export_guard.h"
#include "imageproc/operations.h"

namespace {

using m3::imageproc::ResultCode;

// What a missing record and a call that throws answer.
constexpr ResultCode kRefused = m3::IMGPROC_BAD_SIZE;

}  // namespace

M3_EXPORT std::uint32_t ImageProc_Init(m3::ResizeSource*, m3::ResizeTarget*) {
    return 0;
}

// The same function as ImageProc_Init, under a second name.
M3_EXPORT std::uint32_t ImageProc_End(m3::ResizeSource*, m3::ResizeTarget*)
    __attribute__((alias("ImageProc_Init")));

M3_EXPORT std::uint32_t ImageProc_Processing(void*, void*, void*, void*) {
    return 0;
}

M3_EXPORT std::uint32_t ImageProc_FormatTrans(m3::ImageProcParam* p) {
    if (p == nullptr)
        return kRefused;
    return host::guard_export(kRefused, [&] { return m3::imageproc::translate_format(*p); });
}

M3_EXPORT std::uint32_t ImageProc_Edge(m3::ImageProcParam* p) {
    if (p == nullptr)
        return kRefused;
    return host::guard_export(kRefused, [&] { return m3::imageproc::enhance_edges(*p); });
}

M3_EXPORT std::uint32_t ImageProc_Rot(m3::ImageProcParam* p) {
    if (p == nullptr)
        return kRefused;
    return host::guard_export(kRefused, [&] { return m3::imageproc::rotate(*p); });
}

M3_EXPORT std::uint32_t ImageProc_RLE(m3::ImageProcParam* p) {
    if (p == nullptr)
        return kRefused;
    return host::guard_export(kRefused, [&] { return m3::imageproc::encode_runs(*p); });
}

M3_EXPORT std::uint32_t ImageProc_RLE_Dec(m3::RleDecodeParam* p) {
    if (p == nullptr)
        return kRefused;
    return host::guard_export(kRefused, [&] { return m3::imageproc::decode_runs(*p); });
}

M3_EXPORT std::uint32_t ImageProc_ConvSizeCal(m3::ResizeSource* source, m3::ResizeTarget* target) {
    if (source == nullptr || target == nullptr)
        return kRefused;
    return host::guard_export(kRefused,
                              [&] { return m3::imageproc::plan_resize(*source, *target); });
}

M3_EXPORT std::uint32_t ImageProc_ConvSize(m3::ResizeSource* source, m3::ResizeTarget* target) {
    if (source == nullptr || target == nullptr)
        return kRefused;
    return host::guard_export(kRefused, [&] { return m3::imageproc::resize(*source, *target); });
}

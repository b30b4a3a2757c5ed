// ShowPreview of M3KVCMD.dll. The preview dialog comes from the resource module and needs
// a window system; this host has neither, so the preview cannot be shown and the call
// answers -1, which tells the graphics driver to go on with the page unchanged.
#include <cstdint>

#include "common/paper_info.h"
#include "host/api.h"

M3_EXPORT std::int32_t ShowPreview(const m3::PaperInfo* /*paper*/) {
    return -1;
}

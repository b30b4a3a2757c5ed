// DrvCopyBits: copies between plain bitmaps go to the engine; a source the engine
// cannot read erases the rectangle; a copy onto the metafile's surface is recorded.
#include "Core2k/Graphics/abort_check.h"
#include "Core2k/Graphics/metafile/output_mode.h"
#include "drawing_entries.h"
#include "engine/engine.h"
#include "host/last_error.h"
#include "metafile_seams.h"

namespace m3::gdrv {

namespace {
constexpr std::uint32_t kEraseIndex = 0xFFFFFFFFu;  // -1: the translation gives the erase colour
}  // namespace

int copy_bits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, const EngRect* rect,
              const EngPoint* source_origin) {
    DeviceInstance* d = instance_of(target);
    if (d == nullptr) d = instance_of(source);
    if (d != nullptr) set_current_surface(*d, target != nullptr && instance_of(target) ? target : source);
    if (target == nullptr || source == nullptr || rect == nullptr) {
        host::set_last_error(host::kErrorInvalidParameter);
        return 0;
    }
    if (source->type != ENG_SURFACE_BITMAP) {
        return EngEraseSurface(target, rect, XLATEOBJ_iXlate(xlate, kEraseIndex));
    }
    if (target->type != ENG_SURFACE_BITMAP) {
        if (d != nullptr && records_pages(*d)) {
            return copy_bits_to_metafile(*d, target, source, clip, xlate, rect, source_origin);
        }
        host::set_last_error(host::kErrorInvalidParameter);
        return 0;
    }
    return EngCopyBits(target, source, clip, xlate, rect, source_origin);
}

}  // namespace m3::gdrv

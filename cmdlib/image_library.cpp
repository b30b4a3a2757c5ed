/*
 * Looks up the image library's functions by name; a null library gives sets that are not complete,
 * which convert_page reports as NoImageLibrary.
 */
#include "cmdlib/image_library.h"

namespace m3::cmd {

ResizeEntries find_resize_entries(host::ModuleHandle library) noexcept {
    if (library == nullptr) {
        return {};
    }
    return {host::find_export_as<ImageResizeFn>(library, "ImageProc_ConvSizeCal"),
            host::find_export_as<ImageResizeFn>(library, "ImageProc_ConvSize")};
}

ConversionEntries find_conversion_entries(host::ModuleHandle library) noexcept {
    if (library == nullptr) {
        return {};
    }
    // All three share one type, so a wrong order would still compile.
    return {host::find_export_as<ImageBlockFn>(library, "ImageProc_FormatTrans"),
            host::find_export_as<ImageBlockFn>(library, "ImageProc_ColorProcessing"),
            host::find_export_as<ImageBlockFn>(library, "ImageProc_Edge")};
}

}  // namespace m3::cmd

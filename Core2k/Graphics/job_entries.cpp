/*
 * Forwards document and page calls to a PageSequence built around the device instance for that one
 * call. served() runs first in each entry; when it finds no instance it sets the last error and
 * the entry returns 0. start_page does more than the others: it refuses an aborted job and blanks
 * the page's pixels before the sequence starts the page.
 */
#include "job_entries.h"

#include <cstring>

#include "abort_check.h"
#include "device_instance.h"
#include "host/last_error.h"
#include "page_sequence.h"

namespace m3::gdrv {
namespace {

// The instance behind the surface, made the one being served with no current surface.
DeviceInstance* served(SURFOBJ* surface) {
    DeviceInstance* d = instance_of(surface);
    if (d == nullptr) {
        host::set_last_error(host::kErrorInvalidParameter);
        return nullptr;
    }
    set_current_surface(*d, nullptr);
    return d;
}

bool plain_bitmap_with_pixels(const SURFOBJ& surface) {
    return surface.bits != nullptr && surface.scan0 != nullptr && surface.stride != 0 &&
           surface.type == ENG_SURFACE_BITMAP;
}

}  // namespace

int start_doc(SURFOBJ* surface, const char16_t* document_name, std::uint32_t job_id) {
    DeviceInstance* d = served(surface);
    return d == nullptr ? 0 : PageSequence(*d).start_document(document_name, job_id);
}

int start_page(SURFOBJ* surface) {
    DeviceInstance* d = served(surface);
    if (d == nullptr || (d->flags & kAborted) != 0) {
        return 0;
    }
    if (plain_bitmap_with_pixels(*surface)) {
        // 0xFF in every byte is white in an RGB format. The fill starts at bits, the lowest
        // address, because scan0 of a bottom-up bitmap points at the last row in memory.
        std::memset(surface->bits, 0xFF, surface->bits_size);
    }
    return PageSequence(*d).start_page();
}

int send_page(SURFOBJ* surface) {
    DeviceInstance* d = served(surface);
    return d == nullptr ? 0 : PageSequence(*d).send_page(*surface);
}

int end_doc(SURFOBJ* surface, std::uint32_t /*flags*/) {
    DeviceInstance* d = served(surface);
    return d == nullptr ? 0 : PageSequence(*d).end_document();
}

}  // namespace m3::gdrv

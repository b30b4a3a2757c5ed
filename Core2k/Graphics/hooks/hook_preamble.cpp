/*
 * Decides whether a drawing hook goes on, handing it either the live instance or the result to
 * return at once. The surface is stored as current before the abort and page tests, even if they
 * stop the hook.
 */
#include "hook_preamble.h"

#include "Core2k/Graphics/abort_check.h"
#include "host/last_error.h"

namespace m3::gdrv {

Preamble enter_hook(SURFOBJ* surface, PreambleRules rules) {
    DeviceInstance* d = surface != nullptr ? instance_of(surface) : nullptr;
    if (d == nullptr) {
        if (rules.reports_invalid) host::set_last_error(host::kErrorInvalidParameter);
        return Preamble{nullptr, 0};
    }
    set_current_surface(*d, surface);
    if (rules.checks_abort && (d->flags & kAborted) != 0) return Preamble{nullptr, 0};
    if (rules.needs_page && (d->flags & kPageOpen) == 0) return Preamble{nullptr, 1};
    return Preamble{d, std::nullopt};
}

}  // namespace m3::gdrv

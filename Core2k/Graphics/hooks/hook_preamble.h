#pragma once
// What every drawing hook does before it draws: find the live instance behind the
// surface, make the surface the one being served, refuse an aborted job and skip
// drawing while no page is open.
#include <cstdint>
#include <optional>

#include "Core2k/Graphics/device_instance.h"
#include "engine/engine_types.h"

namespace m3::gdrv {

struct PreambleRules {
    bool reports_invalid = false;  // an invalid instance also sets ERROR_INVALID_PARAMETER
    bool checks_abort = true;      // an aborted job fails the call
    bool needs_page = true;        // without an open page the call succeeds without drawing
};

struct Preamble {
    DeviceInstance* instance = nullptr;  // set when the hook goes on to draw
    std::optional<int> answer;           // set when the hook returns at once
};

Preamble enter_hook(SURFOBJ* surface, PreambleRules rules);



}  // namespace m3::gdrv

#pragma once
// The window system in one include: windows and messages, dialogs and property sheets,
// controls, resources, drawing on windows, and the display back ends.
#include "host/window/backend.h"
#include "host/window/controls.h"
#include "host/window/dialog.h"
#include "host/window/draw_bridge.h"
#include "host/window/messages.h"
#include "host/window/paint.h"
#include "host/window/resources.h"
#include "host/window/types.h"
#include "host/window/window.h"

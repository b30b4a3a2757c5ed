/*
 * Gives each system colour role a fixed RGB value through a plain switch, with no state and no
 * link to the desktop's settings.
 */
#include "host/draw/types.h"

namespace host::draw {

// A light classic scheme: grey faces, white windows, navy selection.
Rgb system_color(SysColor which) {
    switch (which) {
    case SysColor::Window: return {255, 255, 255};
    case SysColor::WindowText: return {0, 0, 0};
    case SysColor::WindowFrame: return {100, 100, 100};
    case SysColor::ButtonFace: return {240, 240, 240};
    case SysColor::ButtonText: return {0, 0, 0};
    case SysColor::ButtonShadow: return {160, 160, 160};
    case SysColor::ButtonHighlight: return {255, 255, 255};
    case SysColor::Light3D: return {227, 227, 227};
    case SysColor::DarkShadow3D: return {105, 105, 105};
    case SysColor::Highlight: return {0, 120, 215};
    case SysColor::HighlightText: return {255, 255, 255};
    case SysColor::GrayText: return {109, 109, 109};
    case SysColor::InfoBackground: return {255, 255, 225};
    case SysColor::InfoText: return {0, 0, 0};
    case SysColor::AppWorkspace: return {171, 171, 171};
    }
    // Reached only by a value that matches none of the cases, such as a cast integer. With no
    // default label, compilers can warn about an unhandled role.
    return {0, 0, 0};
}

}  // namespace host::draw

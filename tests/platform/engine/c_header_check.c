/* The engine's interface is plain C: this file includes it as C and makes a few calls. */
#include "engine/engine.h"

int engine_header_compiles_as_c(void) {
    EngSize size = {4, 4};
    HSURF h = EngCreateBitmap(size, 0, ENG_FORMAT_24BPP, ENG_BITMAP_TOPDOWN, 0);
    SURFOBJ* so = EngLockSurface(h);
    BRUSHOBJ solid = {0x0000FF, 0, 0, 0};
    EngRect r = {0, 0, 4, 4};
    int ok = so && EngBitBlt(so, 0, 0, 0, 0, &r, 0, 0, &solid, 0, 0xF0F0) && so->scan0[0] == 0xFF;
    EngUnlockSurface(so);
    EngDeleteSurface(h);
    return ok;
}

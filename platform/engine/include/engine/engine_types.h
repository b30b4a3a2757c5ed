#pragma once
/* Records of the host graphics engine that a printer graphics driver receives.
 *
 * Contract at the C boundary:
 * - Every object a driver receives (surface, brush, clip, path, font, string,
 *   transform, colour translation) is created and owned by the engine; a driver
 *   reads the public fields below and passes the pointers back to engine services.
 *   The one exception is BRUSHOBJ: a driver may fill one on its stack with a solid
 *   colour (engine_private null) to paint a temporary bitmap.
 * - Colours are 0x00BBGGRR values (red in the lowest byte), which is also the byte
 *   order of a 24-bit pixel in memory (R, G, B). A "colour in a surface's format"
 *   is such a value for 24 bits per pixel and a palette index for 1 and 8.
 * - Path coordinates are 28.4 fixed point (EngFix); rectangles are exclusive at the
 *   right and bottom.
 * - Services return 1 for success and 0 for failure; no exception leaves the engine. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t EngFix; /* 28.4 fixed point: 16 units a pixel */
#define ENG_FIX_ONE 16

typedef struct EngPoint { int32_t x, y; } EngPoint;
typedef struct EngPointFix { EngFix x, y; } EngPointFix;
typedef struct EngSize { int32_t cx, cy; } EngSize;
typedef struct EngRect { int32_t left, top, right, bottom; } EngRect;
typedef struct EngRectFix { EngFix left, top, right, bottom; } EngRectFix;

/* Pixel formats, by bits per pixel. */
enum {
    ENG_FORMAT_1BPP = 1,
    ENG_FORMAT_8BPP = 8,
    ENG_FORMAT_24BPP = 24,
};

/* EngCreateBitmap flags. */
enum {
    ENG_BITMAP_TOPDOWN = 0x1,   /* row 0 at the lowest address (otherwise bottom-up) */
    ENG_BITMAP_NOZEROINIT = 0x2 /* engine-allocated bits are not cleared */
};

/* Surface kinds. */
enum {
    ENG_SURFACE_BITMAP = 0, /* a plain bitmap: the engine can draw on it */
    ENG_SURFACE_DEVICE = 1  /* device-managed: only the driver can draw on it */
};

/* Drawing calls a surface routes through its driver (EngAssociateSurface). */
enum {
    HOOK_BITBLT = 0x0001,
    HOOK_STRETCHBLT = 0x0002,
    HOOK_TEXTOUT = 0x0004,
    HOOK_STROKEPATH = 0x0008,
    HOOK_FILLPATH = 0x0010,
    HOOK_STROKEANDFILLPATH = 0x0020,
    HOOK_COPYBITS = 0x0040,
    HOOK_LINETO = 0x0080,
    HOOK_GRADIENTFILL = 0x0100,
    HOOK_STRETCHBLTROP = 0x0200
};

typedef struct EngSurfaceRec* HSURF;  /* a surface's handle */
typedef struct EngDeviceRec* HDEV;    /* the engine's side of one device instance */

typedef struct SURFOBJ {
    HSURF handle;
    HDEV device;          /* set by EngAssociateSurface */
    void* driver_device;  /* the driver's device instance of that device */
    EngSize size;
    uint32_t format;      /* ENG_FORMAT_* */
    uint32_t type;        /* ENG_SURFACE_* */
    uint32_t hooks;       /* HOOK_* set by EngAssociateSurface */
    uint32_t banding;     /* 1 after EngMarkBandingSurface */
    void* bits;           /* lowest address of the pixel storage */
    uint8_t* scan0;       /* first (top) row */
    int32_t stride;       /* bytes from one row to the next (negative when bottom-up) */
    uint32_t bits_size;   /* bytes of pixel storage */
} SURFOBJ;

/* Clip complexity. */
enum {
    DC_TRIVIAL = 0, /* nothing is clipped */
    DC_RECT = 1,    /* one rectangle: bounds */
    DC_COMPLEX = 3  /* a set of rectangles inside bounds */
};

typedef struct CLIPOBJ {
    uint32_t complexity;
    EngRect bounds;
} CLIPOBJ;

/* Solid colour value of a pattern brush. */
#define ENG_NO_SOLID_COLOR 0xFFFFFFFFu

typedef struct BRUSHOBJ {
    uint32_t solid_color;   /* colour in the destination's format, or ENG_NO_SOLID_COLOR */
    void* realized;         /* the driver's realized form (BRUSHOBJ_pvAllocRbrush) */
    uint32_t fore_color;    /* foreground colour (0x00BBGGRR) of hatch and 1-bit patterns */
    void* engine_private;   /* null for a driver-made solid brush */
} BRUSHOBJ;

/* Hatch styles (EngCreateHatchBrush). */
enum {
    ENG_HATCH_HORIZONTAL = 0,
    ENG_HATCH_VERTICAL = 1,
    ENG_HATCH_FDIAGONAL = 2,
    ENG_HATCH_BDIAGONAL = 3,
    ENG_HATCH_CROSS = 4,
    ENG_HATCH_DIAGCROSS = 5,
    ENG_HATCH_PATTERN = 6  /* what the driver's realize callback receives for a pattern brush */
};

/* Colour translation between a source and a destination format. */
enum { XO_TRIVIAL = 0x1 };

typedef struct XLATEOBJ {
    uint32_t flags;          /* XO_TRIVIAL: values pass unchanged */
    uint32_t source_format;  /* ENG_FORMAT_* */
    uint32_t target_format;
    uint32_t palette_size;   /* entries of the source palette */
    const uint32_t* palette; /* source palette (0x00BBGGRR), or null */
} XLATEOBJ;

/* A 2-by-2 matrix and a translation: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy. */
typedef struct EngXform {
    float m11, m12, m21, m22, dx, dy;
} EngXform;

typedef struct XFORMOBJ {
    EngXform xform;
} XFORMOBJ;

/* XFORMOBJ_bApplyXform modes. */
enum {
    XF_LTOL = 0,     /* points, integer to integer */
    XF_INV_LTOL = 1  /* the inverse mapping */
};

/* Path: built with the PATHOBJ_b* calls; the fill and stroke services flatten it. */
enum { PO_BEZIERS = 0x1 };

typedef struct PATHOBJ {
    uint32_t flags;        /* PO_BEZIERS when it holds curves */
    uint32_t point_count;  /* points over all figures */
} PATHOBJ;

/* Fill modes (the fill services' options). */
enum {
    FP_ALTERNATEMODE = 1,
    FP_WINDINGMODE = 2
};

/* Line attributes. */
enum { LA_GEOMETRIC = 0x1 };

typedef struct LINEATTRS {
    uint32_t flags;          /* LA_GEOMETRIC: width is a world width */
    float geometric_width;   /* world units, mapped through the stroke's transform */
    int32_t cosmetic_width;  /* pixels, for cosmetic lines (1 when 0) */
} LINEATTRS;

/* Font flags. */
enum {
    FO_TYPE_TRUETYPE = 0x0004,
    FO_SIM_BOLD = 0x2000,
    FO_SIM_ITALIC = 0x4000,
    FO_DBCS_FONT = 0x01000000
};

/* What a driver can learn about a font's face. */
typedef struct EngFontInfo {
    uint16_t face_name[64];   /* UTF-16, zero-terminated; "@" first for a vertical face */
    int32_t units_per_em;     /* notional units */
    int32_t ascender;         /* notional units */
    int32_t descender;        /* notional units, negative below the baseline */
} EngFontInfo;

typedef struct FONTOBJ {
    uint32_t flags;           /* FO_* */
    int32_t em_height;        /* pixels */
} FONTOBJ;

/* A run of glyphs at caller-given positions (baseline origins in pixels). */
typedef struct STROBJ {
    uint32_t glyph_count;
    EngRect background;       /* box of the run's ink cells */
} STROBJ;

/* Gradient vertices and meshes. Channels are 16-bit; 0xFF00 is full. */
typedef struct EngVertex {
    int32_t x, y;
    uint16_t red, green, blue, alpha;
} EngVertex;

typedef struct EngGradientRect { uint32_t upper_left, lower_right; } EngGradientRect;
typedef struct EngGradientTriangle { uint32_t vertex1, vertex2, vertex3; } EngGradientTriangle;

enum {
    GRADIENT_FILL_RECT_H = 0,
    GRADIENT_FILL_RECT_V = 1,
    GRADIENT_FILL_TRIANGLE = 2
};

/* Stretching modes. */
enum {
    BLACKONWHITE = 1,
    WHITEONBLACK = 2,
    COLORONCOLOR = 3,
    HALFTONE = 4
};

/* Dither request modes. */
enum { DM_DEFAULT = 0, DM_MONOCHROME = 2 };

/* Return of a dither hook that filled the pattern; 0 asks for the solid colour. */
#define DCR_DRIVER 1

/* The driver's services the engine calls back (EngSetDriverCallbacks). */
typedef int (*EngRealizeBrushFn)(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                                 XLATEOBJ* xlate, uint32_t hatch);
/* Fills a monochrome pattern for a colour: 32 row values, pixel x of row y being bit
 * (31 - x) of pattern[y], 1 = white. Returns DCR_DRIVER when it filled the pattern. */
typedef uint32_t (*EngDitherColorFn)(void* driver_device, uint32_t mode, uint32_t color, uint32_t* pattern);

/* The driver's drawing entries, with the signatures of the engine services of the
 * same name; the EngDraw* calls route to them for surfaces that hook them. */
typedef int (*EngBitBltFn)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, const EngRect*, const EngPoint*,
                           const EngPoint*, BRUSHOBJ*, const EngPoint*, uint32_t);
typedef int (*EngCopyBitsFn)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, const EngRect*, const EngPoint*);
typedef int (*EngStretchBltFn)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, const EngPoint*, const EngRect*,
                               const EngRect*, const EngPoint*, uint32_t);
typedef int (*EngStretchBltROPFn)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, const EngPoint*,
                                  const EngRect*, const EngRect*, const EngPoint*, uint32_t, BRUSHOBJ*, uint32_t);
typedef int (*EngFillPathFn)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, const EngPoint*, uint32_t, uint32_t);
typedef int (*EngStrokePathFn)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, const EngPoint*,
                               const LINEATTRS*, uint32_t);
typedef int (*EngStrokeAndFillPathFn)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, const LINEATTRS*,
                                      BRUSHOBJ*, const EngPoint*, uint32_t, uint32_t);
typedef int (*EngLineToFn)(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, int32_t, int32_t, int32_t, int32_t, const EngRect*,
                           uint32_t);
typedef int (*EngTextOutFn)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, const EngRect*, const EngRect*, BRUSHOBJ*,
                            BRUSHOBJ*, const EngPoint*, uint32_t);
typedef int (*EngGradientFillFn)(SURFOBJ*, CLIPOBJ*, XLATEOBJ*, const EngVertex*, uint32_t, const void*, uint32_t,
                                 const EngRect*, const EngPoint*, uint32_t);

/* Every entry may be null: the engine then does the work itself. */
typedef struct EngDriverCallbacks {
    EngRealizeBrushFn realize_brush;
    EngDitherColorFn dither_color;
    EngBitBltFn bit_blt;
    EngCopyBitsFn copy_bits;
    EngStretchBltFn stretch_blt;
    EngStretchBltROPFn stretch_blt_rop;
    EngFillPathFn fill_path;
    EngStrokePathFn stroke_path;
    EngStrokeAndFillPathFn stroke_and_fill_path;
    EngLineToFn line_to;
    EngTextOutFn text_out;
    EngGradientFillFn gradient_fill;
} EngDriverCallbacks;

/* Asked by EngCheckAbort: nonzero when the job has been cancelled. */
typedef int (*EngAbortQueryFn)(void* context);

/* ---- device description --------------------------------------------------- */
typedef struct EngPaletteRec* HPALETTE;
typedef struct EngSemaphoreRec* HSEMAPHORE;

/* Palette kinds (EngCreatePalette). */
enum {
    PAL_INDEXED = 0x1, /* a table of colours */
    PAL_RGB = 0x2      /* colours are 0x00BBGGRR values themselves */
};

/* Graphics capabilities a device reports. */
enum {
    GCAPS_BEZIERS = 0x001,
    GCAPS_GEOMETRICWIDE = 0x002,
    GCAPS_ALTERNATEFILL = 0x004,
    GCAPS_WINDINGFILL = 0x008,
    GCAPS_HALFTONE = 0x010,
    GCAPS_OPAQUERECT = 0x100
};

/* One font description: sizes, style bytes and a face name. 92 bytes. */
typedef struct EngFontDescription {
    int32_t height, width, escapement, orientation, weight;
    uint8_t italic, underline, strike_out, char_set;
    uint8_t out_precision, clip_precision, quality, pitch_and_family;
    uint16_t face_name[32];
} EngFontDescription;

/* The device-information record a driver fills when its device is enabled
 * (300 bytes, packed). The capability record beside it has the layout of
 * host/device_caps.h (304 bytes). */
#pragma pack(push, 1)
typedef struct DEVINFO {
    uint32_t graphics_caps;              /* GCAPS_* */
    EngFontDescription default_font;     /* offset 4 */
    EngFontDescription ansi_var_font;    /* offset 96 */
    EngFontDescription ansi_fixed_font;  /* offset 188 */
    uint32_t font_count;                 /* offset 280 */
    uint32_t dither_format;              /* offset 284: ENG_FORMAT_* */
    uint16_t dither_cx, dither_cy;       /* offset 288 */
    HPALETTE default_palette;            /* offset 292 */
} DEVINFO;
#pragma pack(pop)

/* A glyph set: the UTF-16 unit of each character code of a run in a code page. */
typedef struct EngGlyphSet {
    uint32_t code_page;
    uint32_t first_char;
    uint32_t count;
    uint16_t* units; /* count entries; 0 where the code page has no character */
} EngGlyphSet;

#ifdef __cplusplus
}
#endif

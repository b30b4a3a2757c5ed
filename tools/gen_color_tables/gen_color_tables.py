#!/usr/bin/env python3
"""Generates the constant tables of the colour processing.

    python3 tools/gen_color_tables/gen_color_tables.py > imageproc/color/tables/color_tables_data.cpp

The output is checked in, so a build needs no generation step. The script uses only the
standard library and a fixed seed, so it reproduces the file byte for byte.

Tables and the values each one must honour:

* kBrightness (256 signed entries, index b + 128 for b = -128..127): a power law through
  the fixed anchors Tb[1..7] = 0, Tb[8] = 1, Tb[64] = 21, Tb[127] = 72 and Tb[-1..-7] = 0,
  Tb[-64] = -21, Tb[-128] = -74. The exponents are solved from the outer anchors, the
  anchors are then pinned exactly and the table is checked to be monotonic.
* kToneShaping (256 signed entries): the S-shape of the tone curve: 0 at 0, a dip to -4
  around 10, 0 at 30, a plateau of 44 over 128..141 and back to 0 at 255, built from
  raised-cosine segments between those points.
* kSqrt (256 entries): round(16 * sqrt(i)), at most 255.
* kTextureTiles (three 128 x 128 tiles, 127 = no change): seamless tiles, every pattern
  periodic in 128 so the tiling shows no seams.
    0 canvas: a plain weave of warp and weft threads with slight thread irregularity;
    1 watercolour paper: soft low-frequency mottling with a little tooth;
    2 laid paper: fine grain with faint fibres and laid lines.
* kHueGrid (17 x 17 x 17 RGB nodes at 0, 16, ..., 240, 255): a colour rendering that
  leaves every neutral node exactly unchanged (r = g = b) and acts in proportion to chroma:
  skin hues are pulled toward a pleasing skin hue with slightly less saturation and a
  little lift; sky hues get more saturation and a slightly deeper cyan-blue; foliage greens
  get more saturation and are pulled off yellow toward green.
* kLocalToneGains (three sets of 66 rows x 65 columns, 4096 = 1.0; row k is the pixel
  luminance 4k, column c the local luminance 4c): gain = 1 + lift(c) * shadow(k) with a
  shadow weight (1 - Y/256)^6 that vanishes toward the highlights and a lift that falls
  to 0 for bright surroundings. Rows 0, 64 and 65 hold 4096 throughout; the largest gain
  of each set sits at row 1, column 0 and is pinned to 16184, 11740 and 8192. The lift
  stays small enough that Y * gain rises with Y in every column.
"""
import math
import random
import sys

OUT = []


def emit(s=""):
    OUT.append(s)


def c_array(name, ctype, values, per_line=16, dims=""):
    emit(f"const {ctype} {name}{dims} = {{")
    for i in range(0, len(values), per_line):
        emit("    " + ", ".join(str(v) for v in values[i:i + per_line]) + ",")
    emit("};")
    emit()


# ---------------------------------------------------------------- brightness table
def brightness_table():
    tb = {}
    p_pos = math.log(72 / 21) / math.log(127 / 64)
    p_neg = math.log(74 / 21) / math.log(128 / 64)
    for b in range(1, 128):
        tb[b] = round(21 * (b / 64) ** p_pos)
    for b in range(1, 129):
        tb[-b] = -round(21 * (b / 64) ** p_neg)
    tb[0] = 0
    for b in range(1, 8):
        tb[b] = 0
        tb[-b] = 0
    tb[8], tb[64], tb[127] = 1, 21, 72
    tb[-64], tb[-128] = -21, -74
    for b in range(-128, 127):
        assert tb[b] <= tb[b + 1], b
    return [tb[i - 128] for i in range(256)]


# ---------------------------------------------------------------- tone shaping table
def shaping_table():
    def ease(t):  # raised cosine from 0 to 1
        return 0.5 - 0.5 * math.cos(math.pi * t)

    s = []
    for i in range(256):
        if i <= 10:
            v = -4 * ease(i / 10)
        elif i <= 30:
            v = -4 * (1 - ease((i - 10) / 20))
        elif i < 128:
            v = 44 * ease((i - 30) / 98)
        elif i <= 141:
            v = 44
        else:
            v = 44 * (1 - ease((i - 141) / 114))
        s.append(round(v))
    assert s[0] == 0 and s[10] == -4 and s[30] == 0 and s[255] == 0
    assert all(v == 44 for v in s[128:142]) and max(s) == 44
    return s


def sqrt_table():
    return [min(255, round(16 * math.sqrt(i))) for i in range(256)]


# ---------------------------------------------------------------- texture tiles
N = 128


def periodic_noise(rng, period):
    """Smooth value noise on a lattice of `period` cells that repeats every 128 pixels."""
    lattice = [[rng.uniform(-1, 1) for _ in range(period)] for _ in range(period)]
    step = N / period
    tile = [[0.0] * N for _ in range(N)]
    for y in range(N):
        gy, fy = divmod(y / step, 1)
        gy = int(gy)
        sy = fy * fy * (3 - 2 * fy)
        for x in range(N):
            gx, fx = divmod(x / step, 1)
            gx = int(gx)
            sx = fx * fx * (3 - 2 * fx)
            a = lattice[gy % period][gx % period]
            b = lattice[gy % period][(gx + 1) % period]
            c = lattice[(gy + 1) % period][gx % period]
            d = lattice[(gy + 1) % period][(gx + 1) % period]
            top = a + (b - a) * sx
            bottom = c + (d - c) * sx
            tile[y][x] = top + (bottom - top) * sy
    return tile


def to_bytes(tile, amplitude):
    flat = [v for row in tile for v in row]
    mean = sum(flat) / len(flat)
    peak = max(abs(v - mean) for v in flat) or 1.0
    return [max(0, min(255, 127 + round((v - mean) / peak * amplitude))) for v in flat]


def canvas_tile(rng):
    threads = 16  # threads across the tile in each direction; 8 pixels a thread
    irregular = periodic_noise(rng, 8)
    tile = [[0.0] * N for _ in range(N)]
    for y in range(N):
        for x in range(N):
            u = x * threads / N
            v = y * threads / N
            warp = math.sin(math.pi * (u % 1)) ** 0.7  # thread profile across its width
            weft = math.sin(math.pi * (v % 1)) ** 0.7
            over = (int(u) + int(v)) % 2  # plain weave: warp over weft on alternate crossings
            height = warp if over else weft
            gap = (1 - warp) * (1 - weft)  # holes between the threads
            tile[y][x] = height - 0.8 * gap + 0.25 * irregular[y][x]
    return to_bytes(tile, 22)


def watercolour_tile(rng):
    layers = [(periodic_noise(rng, 4), 1.0), (periodic_noise(rng, 8), 0.5),
              (periodic_noise(rng, 16), 0.25), (periodic_noise(rng, 64), 0.18)]
    tile = [[sum(layer[y][x] * w for layer, w in layers) for x in range(N)] for y in range(N)]
    return to_bytes(tile, 16)


def laid_paper_tile(rng):
    grain = periodic_noise(rng, 64)
    fibres = [[0.0] * N for _ in range(N)]
    for _ in range(40):  # short curved fibres, wrapped around the tile edges
        x, y = rng.uniform(0, N), rng.uniform(0, N)
        angle = rng.uniform(0, math.pi)
        bend = rng.uniform(-0.04, 0.04)
        strength = rng.uniform(0.4, 1.0) * rng.choice((-1, 1))
        for _ in range(rng.randint(10, 30)):
            fibres[int(y) % N][int(x) % N] += strength
            angle += bend
            x += math.cos(angle)
            y += math.sin(angle)
    tile = [[0.0] * N for _ in range(N)]
    for y in range(N):
        laid = 0.35 * math.cos(2 * math.pi * y * 32 / N)  # laid lines, 4 pixels apart
        for x in range(N):
            tile[y][x] = grain[y][x] + 0.6 * fibres[y][x] + laid
    return to_bytes(tile, 12)


# ---------------------------------------------------------------- hue-region colour grid
def grid_level(i):
    return min(255, 16 * i)


def smooth_window(angle, centre, half_width):
    d = abs((angle - centre + 180) % 360 - 180)
    return 0.0 if d >= half_width else 0.5 + 0.5 * math.cos(math.pi * d / half_width)


def pull(angle, centre, amount):
    d = (centre - angle + 180) % 360 - 180
    return angle + d * amount


def render_colour(r, g, b):
    y = 0.299 * r + 0.587 * g + 0.114 * b
    cb = 0.5 * b - 0.331264 * g - 0.168736 * r
    cr = 0.5 * r - 0.418688 * g - 0.081312 * b
    chroma = math.hypot(cb, cr)
    if chroma == 0:
        return r, g, b
    hue = math.degrees(math.atan2(cr, cb))
    engage = min(1.0, chroma / 12.0)  # near-neutral colours change only a little
    # Each rendering: (centre hue, half width, hue target, hue pull, chroma gain, luma gain).
    renderings = [
        (123, 35, 121, 0.35, 0.95, 1.02),   # skin
        (-33, 40, -38, 0.25, 1.15, 0.98),   # sky
        (-140, 45, -145, 0.30, 1.12, 1.00),  # foliage
    ]
    new_hue, gain, luma = hue, 1.0, 1.0
    for centre, half, target, amount, cgain, lgain in renderings:
        w = smooth_window(hue, centre, half) * engage
        if w == 0:
            continue
        new_hue = pull(new_hue, target, amount * w)
        gain *= 1 + (cgain - 1) * w
        luma *= 1 + (lgain - 1) * w
    y *= luma
    chroma *= gain
    h = math.radians(new_hue)
    cb, cr = chroma * math.cos(h), chroma * math.sin(h)
    nr = y + 1.402 * cr
    ng = y - 0.344136 * cb - 0.714136 * cr
    nb = y + 1.772 * cb
    return tuple(max(0, min(255, round(v))) for v in (nr, ng, nb))


def hue_grid():
    out = []
    for ri in range(17):
        for gi in range(17):
            for bi in range(17):
                r, g, b = grid_level(ri), grid_level(gi), grid_level(bi)
                node = render_colour(r, g, b)
                if ri == gi == bi:
                    assert node == (r, g, b)
                out.extend(node)
    return out


# ---------------------------------------------------------------- local tone gains
LOCAL_TONE_PEAKS = (16184, 11740, 8192)
LOCAL_TONE_SURROUND = (160.0, 140.0, 120.0)  # local luminance at which the lift ends


def local_tone_set(peak, surround_end):
    shadow = lambda y: (1 - y / 256) ** 6
    lift0 = (peak / 4096 - 1) / shadow(4)
    rows = []
    for k in range(66):
        row = []
        for c in range(65):
            if k == 0 or k >= 64:
                row.append(4096)
                continue
            local = 4 * c
            lift = lift0 * max(0.0, 1 - local / surround_end) ** 2
            row.append(round(4096 * (1 + lift * shadow(4 * k))))
        rows.append(row)
    rows[1][0] = peak
    flat = [v for row in rows for v in row]
    assert max(flat) == peak
    for c in range(65):  # output luminance rises with the pixel luminance
        outs = [4 * k * rows[k][c] for k in range(65)]
        assert all(a <= b for a, b in zip(outs, outs[1:])), c
    return flat


def main():
    rng = random.Random(20261218)
    emit("// Generated by tools/gen_color_tables/gen_color_tables.py; do not edit.")
    emit("// The generator documents how each table is designed and what it must honour.")
    emit('#include "imageproc/color/tables/color_tables.h"')
    emit()
    emit("namespace m3::imageproc::color::tables {")
    emit()
    c_array("kBrightness", "std::int16_t", brightness_table(), dims="[256]")
    c_array("kToneShaping", "std::int16_t", shaping_table(), dims="[256]")
    c_array("kSqrt", "std::uint8_t", sqrt_table(), dims="[256]")
    tiles = canvas_tile(rng) + watercolour_tile(rng) + laid_paper_tile(rng)
    c_array("kTextureTiles", "std::uint8_t", tiles, per_line=32, dims="[kTextureTileCount][kTextureSize * kTextureSize]")
    c_array("kHueGrid", "std::uint8_t", hue_grid(), per_line=24, dims="[kHueGridNodes * kHueGridNodes * kHueGridNodes * 3]")
    gains = []
    for peak, end in zip(LOCAL_TONE_PEAKS, LOCAL_TONE_SURROUND):
        gains += local_tone_set(peak, end)
    c_array("kLocalToneGains", "std::uint16_t", gains, per_line=13, dims="[kLocalToneSets][kLocalToneRows * kLocalToneColumns]")
    emit("}  // namespace m3::imageproc::color::tables")
    sys.stdout.write("\n".join(OUT) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes a synthetic photo-like scene as PNG for trying m3colorlab without a photo:
sky, distant hills, foliage, a face-coloured disc, a grey ramp and saturated patches.

    python3 tools/colorlab/make_test_scene.py scene.png [WIDTH HEIGHT]
"""
import math
import random
import struct
import sys
import zlib


def scene(w, h):
    rng = random.Random(7)
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            u, v = x / w, y / h
            horizon = 0.55 + 0.06 * math.sin(u * 7.0)
            if v < horizon:  # sky, lighter toward the horizon
                t = v / horizon
                r, g, b = 70 + 110 * t, 130 + 80 * t, 225 + 20 * t
            else:  # foliage with light and shade
                t = (v - horizon) / (1 - horizon)
                shade = 0.6 + 0.4 * math.sin(u * 40 + v * 25) * math.sin(u * 13)
                r, g, b = (60 - 30 * t) * shade + 20, (120 - 40 * t) * shade + 25, (40 - 20 * t) * shade + 10
            dx, dy = (u - 0.62) * w, (v - 0.52) * h  # a face
            if (dx / (0.11 * w)) ** 2 + (dy / (0.16 * h)) ** 2 < 1:
                light = 1 - 0.35 * max(0.0, dx / (0.11 * w))
                r, g, b = 228 * light, 178 * light, 150 * light
            if v > 0.88 and u < 0.5:  # grey ramp
                r = g = b = 255 * (u / 0.5)
            if 0.05 < u < 0.3 and 0.08 < v < 0.2:  # colour patches
                k = int((u - 0.05) / 0.25 * 6)
                r, g, b = [(200, 30, 30), (230, 200, 40), (40, 160, 60), (40, 170, 200), (40, 60, 190), (190, 50, 170)][k]
            n = rng.randint(-3, 3)
            row += bytes(max(0, min(255, int(c) + n)) for c in (r, g, b))
        rows.append(bytes(row))
    return rows


def write_png(path, w, h, rows):
    raw = b"".join(b"\x00" + r for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    path = sys.argv[1] if len(sys.argv) > 1 else "scene.png"
    w = int(sys.argv[2]) if len(sys.argv) > 2 else 640
    h = int(sys.argv[3]) if len(sys.argv) > 3 else 480
    write_png(path, w, h, scene(w, h))

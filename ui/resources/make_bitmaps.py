#!/usr/bin/env python3
"""Draws the wizard's bitmaps (resources 2 to 7): the side picture, the header
band and the four button glyphs, in the icon's colours. 4-bit palettes and
run-length encoding keep them small; the grey (192, 192, 192) of the glyphs
becomes the button face at load. Run it again after changing a drawing; the
.bmp files are committed."""

import math
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent
FACE = (192, 192, 192)
TOP, BOTTOM = (0x2A, 0x7F, 0xC4), (0x0B, 0x35, 0x62)


def rle4(rows, width):
    """BI_RLE4 stream of rows of palette indexes, bottom row first: runs of one
    colour or of two alternating ones, the rest in absolute (literal) mode."""
    out = bytearray()
    for row in rows:
        i, lit = 0, []
        def flush():
            while lit:
                chunk = lit[:255]
                del lit[:255]
                if len(chunk) < 3:
                    for p in chunk:
                        out.extend((1, p << 4 | p))
                    continue
                out.extend((0, len(chunk)))
                packed = bytearray((len(chunk) + 1) // 2)
                for k, p in enumerate(chunk):
                    packed[k // 2] |= p << (0 if k % 2 else 4)
                if len(packed) % 2:
                    packed.append(0)
                out.extend(packed)
        while i < width:
            a = row[i]
            b = row[i + 1] if i + 1 < width else a
            k = 1
            while i + k < width and k < 255 and row[i + k] == (a if k % 2 == 0 else b):
                k += 1
            if k >= 4 or (k >= 2 and a == b):
                flush()
                out.extend((k, a << 4 | b))
                i += k
            else:
                lit.append(a)
                i += 1
        flush()
        out.extend((0, 0))
    out[-2:] = b"\0\1"
    return bytes(out)


def write_bmp4(path, width, height, pixel, compress=False):
    """pixel(x, y) -> RGB; the picture is reduced to a 16-colour palette.
    compress: run-length encoded (BI_RLE4), for pictures loaded as they are
    (the glyphs' colour table is mapped at load, so they stay plain)."""
    rows = [[pixel(x, y) for x in range(width)] for y in range(height)]
    palette = []
    for row in rows:
        for c in row:
            if c not in palette:
                palette.append(c)
    while len(palette) > 16:  # merge the two closest colours
        best = None
        for i in range(len(palette)):
            for j in range(i + 1, len(palette)):
                d = sum((a - b) ** 2 for a, b in zip(palette[i], palette[j]))
                if best is None or d < best[0]:
                    best = (d, i, j)
        _, i, j = best
        gone = palette.pop(j)
        rows = [[palette[i] if c == gone else c for c in row] for row in rows]
    index = {c: i for i, c in enumerate(palette)}
    stride = ((width * 4 + 31) // 32) * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, c in enumerate(row):
            line[x // 2] |= index[c] << (0 if x % 2 else 4)
        data += line
    if compress:
        data = rle4([[index[c] for c in row] for row in reversed(rows)], width)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + bytes(4 * (16 - len(palette)))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 2 if compress else 0, len(data), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(pal)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    path.write_bytes(head + info + pal + data)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def quant(c, step=24):
    return tuple(min(255, (v // step) * step + step // 2) for v in c)


def side_picture(x, y, w=94, h=188):
    # Deep water at the foot, sky above, a hull riding the swell.
    swell = h * 0.68 + 4 * math.sin(x / 9.0)
    if y > swell:
        return quant(mix((0x1E, 0x5E, 0x9E), BOTTOM, (y - swell) / (h - swell)))
    hull_top, hull_bottom = h * 0.58, swell + 6
    if hull_top <= y <= hull_bottom and abs(x - w / 2) < 30 - (y - hull_top) * 0.9:
        return (0xF5, 0xA6, 0x23)
    if abs(x - w / 2) < 2 and h * 0.2 < y < hull_top:
        return (0xFF, 0xFF, 0xFF)
    if y < hull_top and x > w / 2 + 2 and (x - w / 2) < (y - h * 0.22) * 0.7:
        return (0xFF, 0xFF, 0xFF)
    return quant(mix((0xD8, 0xEC, 0xFA), TOP, y / swell))


BAYER = ((0, 8, 2, 10), (12, 4, 14, 6), (3, 11, 1, 9), (15, 7, 13, 5))


def header_band(x, y, w=280, h=26):
    # White under the texts, fading to pale blue at the right; a small hull
    # under sail at the left.
    cx, base = 40, 19
    if base <= y <= base + 4 and abs(x - cx) < 16 - (y - base) * 2:
        return (0xF5, 0xA6, 0x23)
    if abs(x - cx) < 1 and 3 <= y < base:
        return (0x0B, 0x35, 0x62)
    if cx + 1 < x < cx + 12 and 4 <= y < base - 1 and (x - cx) < (y - 3) * 0.75:
        return (0x2A, 0x7F, 0xC4)
    if y >= h - 1:
        return (0x2A, 0x7F, 0xC4)
    # Two colours, ordered dithering between them from 60 % of the width.
    t = max(0.0, (x / w - 0.6) / 0.4)
    return (0xC8, 0xDE, 0xF2) if t * 16 > BAYER[y % 4][x % 4] else (0xFF, 0xFF, 0xFF)


def glyph(shape):
    def pixel(x, y):
        u, v = (x - 7.5) / 7.5, (y - 7.5) / 7.5
        return shape(u, v) or FACE
    return pixel


def check(u, v):
    # Two strokes: down-right then up-right.
    def near(ax, ay, bx, by):
        t = max(0, min(1, ((u - ax) * (bx - ax) + (v - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
        return math.hypot(u - (ax + t * (bx - ax)), v - (ay + t * (by - ay))) < 0.22
    return (0x1E, 0x9E, 0x3A) if near(-0.75, 0.05, -0.2, 0.6) or near(-0.2, 0.6, 0.8, -0.6) else None


def no_entry(u, v):
    r = math.hypot(u, v)
    if r > 0.95:
        return None
    if abs(v) < 0.2 and abs(u) < 0.6:
        return (0xFF, 0xFF, 0xFF)
    return (0xD0, 0x20, 0x20)


def folder_lens(u, v):
    lx, ly = u - 0.35, v - 0.3
    r = math.hypot(lx, ly)
    if 0.28 < r < 0.45:
        return (0x30, 0x30, 0x30)
    if lx > 0.3 and ly > 0.3 and abs(lx - ly) < 0.18 and lx < 0.65:
        return (0x30, 0x30, 0x30)
    if -0.9 < u < 0.6 and -0.5 < v < 0.55 or (-0.9 < u < -0.2 and -0.7 < v <= -0.5):
        return (0xE8, 0xB8, 0x3A)
    return None


def circling(u, v):
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    ring = 0.5 < r < 0.85
    gap = abs(math.sin(a)) < 0.3 and u > 0
    head = (0.2 < u < 0.9 and -0.15 < v < 0.35 and v < 0.35 - (abs(u - 0.67) * 1.2)) or \
           (-0.9 < u < -0.2 and -0.35 < v < 0.15 and v > -0.35 + (abs(u + 0.67) * 1.2))
    return (0x1E, 0x9E, 0x3A) if (ring and not (abs(math.sin(a)) < 0.3)) or head else None


def main():
    write_bmp4(HERE / "side_picture.bmp", 94, 188, side_picture, compress=True)
    write_bmp4(HERE / "header_band.bmp", 280, 26, header_band, compress=True)
    for name, shape in (("glyph_accept", check), ("glyph_refuse", no_entry), ("glyph_browse", folder_lens),
                        ("glyph_retry", circling)):
        write_bmp4(HERE / f"{name}.bmp", 16, 16, glyph(shape))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the program icon (icon resource 1): a download arrow dropping into an
open tray on a blue tile. Writes keelhold-setup.ico with 16, 32, 48 and 256 pixel
images, each a PNG: lossless, and a fifth of the size of a 32-bit bitmap. Run
it again after changing the drawing; the .ico is committed so that builds do
not depend on this script."""

import struct
import sys
import zlib
from pathlib import Path

# The sizes the system draws: small and large icons, Explorer's extra-large
# view, and the jumbo view (PNG); it scales these for the rest.
SIZES = (16, 32, 48, 256)
TOP, BOTTOM = (0x2A, 0x7F, 0xC4), (0x0B, 0x35, 0x62)
ARROW, TRAY = (0xFF, 0xFF, 0xFF), (0xF5, 0xA6, 0x23)


def in_rounded_rect(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def shade(x, y):
    """Colour and coverage (0 or 1) of one sample point in the unit square."""
    if not in_rounded_rect(x, y, 0.03, 0.03, 0.97, 0.97, 0.2):
        return None
    if in_rounded_rect(x, y, 0.42, 0.14, 0.58, 0.50, 0.02) or in_triangle(x, y, (0.24, 0.45), (0.76, 0.45), (0.5, 0.70)):
        return ARROW
    tray = (in_rounded_rect(x, y, 0.18, 0.72, 0.82, 0.84, 0.03) or in_rounded_rect(x, y, 0.18, 0.56, 0.29, 0.84, 0.03)
            or in_rounded_rect(x, y, 0.71, 0.56, 0.82, 0.84, 0.03))
    if tray:
        return TRAY
    t = y
    return tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))


def render(size):
    """Rows of (r, g, b, a), top row first, with 4x4 supersampling."""
    n = 4 if size <= 64 else 2
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc, hits = [0, 0, 0], 0
            for sy in range(n):
                for sx in range(n):
                    c = shade((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if c is not None:
                        hits += 1
                        acc = [a + b for a, b in zip(acc, c)]
            alpha = round(255 * hits / (n * n))
            row.append(tuple(round(a / hits) for a in acc) + (alpha,) if hits else (0, 0, 0, 0))
        rows.append(row)
    return rows


def png_image(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(out):
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png_image(size, rows)))
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in images:
        dim = 0 if size >= 256 else size
        data += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    data += b"".join(image for _, image in images)
    Path(out).write_bytes(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).with_name("keelhold-setup.ico"))

"""The wizard's pictures and the background window's title at larger display
scales: the side picture, header band and button glyphs fill their grown
controls, enlarged smoothly rather than by repeating pixels, and a title that
fits the screen at 96 DPI stays whole on it at 144 DPI. Each run has an X
screen of its own, large enough for the pages at 192 DPI and uncovered by the
windows of other scenarios."""

import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

import manifests
from harness import ARCHS, REPO, Prefix, on, own_display
from wizard_packages import control, write_installer

# The built-in pictures have 16-colour palettes (make_bitmaps.py): enlarged by
# repeating pixels they show no other colour.
PALETTE = 16
GLYPH_FACE = (192, 192, 192)
RESOURCES = REPO / "ui" / "resources"
BITMAPS = {1021: "side_picture.bmp", 1032: "header_band.bmp", "next": "glyph_accept.bmp"}


class Shot:
    """A 24-bit BMP written by the UI driver, read as rows of (r, g, b)."""

    def __init__(self, path):
        data = Path(path).read_bytes()
        offset = struct.unpack_from("<I", data, 10)[0]
        self.width, height = struct.unpack_from("<ii", data, 18)
        self.height = abs(height)
        stride = (self.width * 3 + 3) & ~3
        self.rows = []
        for y in range(self.height):
            stored = self.height - 1 - y if height > 0 else y
            line = data[offset + stored * stride:offset + stored * stride + self.width * 3]
            self.rows.append([(line[i + 2], line[i + 1], line[i]) for i in range(0, len(line), 3)])

    def colours(self, left, top, right, bottom):
        return {p for row in self.rows[top:bottom] for p in row[left:right]}


def read_bitmap(path):
    """A bitmap resource (4-bit, plain or run-length encoded) as rows of
    (r, g, b), top row first, decoded by ImageMagick."""
    data = Path(path).read_bytes()
    width, height = struct.unpack_from("<ii", data, 18)
    raw = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], check=True, timeout=30,
                         capture_output=True).stdout
    assert len(raw) == width * abs(height) * 3, path
    return [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(abs(height))]


def unlike_samples(shot, origin, box, bitmap, skip=()):
    """Compares a grid of points of the drawn picture with the bitmap's pixel
    under each, where the bitmap is flat around it (so that any smooth filter
    gives that colour). Returns (points compared, descriptions of the points
    that differ). box: where the bitmap is drawn, client coordinates; skip:
    rectangles drawn over it."""
    ox, oy = origin
    left, top, right, bottom = box
    bh, bw = len(bitmap), len(bitmap[0])
    compared, unlike = 0, []
    for gy in range(24):
        for gx in range(24):
            x, y = left + (right - left) * (2 * gx + 1) // 48, top + (bottom - top) * (2 * gy + 1) // 48
            if any(r[0] - 2 <= x < r[2] + 2 and r[1] - 2 <= y < r[3] + 2 for r in skip):
                continue
            sx, sy = (x - left) * bw // (right - left), (y - top) * bh // (bottom - top)
            want = bitmap[sy][sx]
            around = {bitmap[min(bh - 1, max(0, sy + dy))][min(bw - 1, max(0, sx + dx))]
                      for dy in (-1, 0, 1) for dx in (-1, 0, 1)}
            if len(around) > 1:
                continue
            compared += 1
            got = shot.rows[oy + y][ox + x]
            if max(abs(a - b) for a, b in zip(got, want)) > 8:
                unlike.append(f"({x},{y}): {got} for {want}")
    return compared, unlike


def client_origin(shot, state):
    """Where a page's client area starts in its window's shot: the frame is
    as wide on the left, right and bottom; the caption adds to the top."""
    width, height = state["client"]
    border = (shot.width - width) // 2
    return border, shot.height - height - border


def extent(shot, state, rect, origin, background):
    """The rectangle (client coordinates) that a picture covers along the
    lines through the middle of its control, searched a little beyond it
    (less than the gap to the next control) within the client area."""
    ox, oy = origin
    width, height = state["client"]
    left, top, right, bottom = rect
    mx, my = ox + (left + right) // 2, oy + (top + bottom) // 2
    margin = 4
    xs = [x for x in range(ox + max(0, left - margin), ox + min(width, right + margin))
          if shot.rows[my][x] != background]
    ys = [y for y in range(oy + max(0, top - margin), oy + min(height, bottom + margin))
          if shot.rows[y][mx] != background]
    return xs[0] - ox, ys[0] - oy, xs[-1] + 1 - ox, ys[-1] + 1 - oy


def first_run(values):
    """The first run of consecutive integers among values, as (low, high + 1)."""
    ordered = sorted(set(values))
    end = 0
    while end + 1 < len(ordered) and ordered[end + 1] == ordered[end] + 1:
        end += 1
    return ordered[0], ordered[end] + 1


def glyph_square(shot, button, origin):
    """The bounding box (client coordinates) of the glyph's grey square on a
    button, the bitmaps' background being GLYPH_FACE: the first columns that
    hold it, left of the caption."""
    ox, oy = origin
    left, top, right, bottom = button
    points = [(x, y) for y in range(oy + top, oy + bottom) for x in range(ox + left, ox + right)
              if shot.rows[y][x] == GLYPH_FACE]
    x0, x1 = first_run(p[0] for p in points)
    y0, y1 = first_run(p[1] for p in points if x0 <= p[0] < x1)
    return x0 - ox, y0 - oy, x1 - ox, y1 - oy


class PicturesAtDisplayScale(unittest.TestCase):
    """The language page in the side-picture and header layouts, with
    glyphs, at 96, 144 and 192 DPI."""

    # layout -> picture control, and a point of the dialog face outside it
    LAYOUTS = {"side-picture": (1021, (2, 2)), "header": (1032, (2, -30))}
    DPIS = (96, 144, 192)

    def shoot(self, arch, layout, dpi, tmp):
        shots = Path(tmp) / f"shots-{layout}-{dpi}"
        with own_display("2048x1536") as display, Prefix(arch, env={"DISPLAY": display}, dpi=dpi) as prefix:
            exe = write_installer(Path(tmp), name=f"Pic{dpi}", layout=layout, flags={"button_glyphs": True})
            run = prefix.run(str(exe), "", plan=[on(has_id=1017, times=1).wait(700).shot("page").close()],
                             shots=shots, timeout=60)
        states = [w for w in run.windows("dialog") if control(w, 1017)]
        self.assertTrue(states and (shots / "page.bmp").exists(), run.dump())
        return Shot(shots / "page.bmp"), states[0]

    def test_pictures_fill_their_controls_smoothly(self):
        for arch in ARCHS:
            for layout, (picture_id, face_at) in self.LAYOUTS.items():
                widths = {}
                for dpi in self.DPIS:
                    with self.subTest(arch=arch, layout=layout, dpi=dpi), tempfile.TemporaryDirectory() as tmp:
                        shot, state = self.shoot(arch, layout, dpi, tmp)
                        origin = client_origin(shot, state)
                        fx, fy = face_at
                        fy = fy if fy >= 0 else state["client"][1] + fy
                        face = shot.rows[origin[1] + fy][origin[0] + fx]
                        rect = control(state, picture_id)["rect"]
                        widths[dpi] = rect[2] - rect[0]
                        # Drawn over the whole control, not smaller within it.
                        drawn = extent(shot, state, rect, origin, face)
                        for got, want in zip(drawn, rect):
                            self.assertAlmostEqual(got, want, delta=1, msg=f"picture {drawn} control {rect}")
                        ox, oy = origin
                        inside = shot.colours(ox + rect[0] + 1, oy + rect[1] + 1, ox + rect[2] - 1, oy + rect[3] - 1)
                        self.check_scale(dpi, len(inside), "picture")
                        # The bitmap itself, the right way up, in its own colours.
                        texts = [control(state, i)["rect"] for i in (1034, 1035) if control(state, i)]
                        self.check_likeness(shot, origin, rect, BITMAPS[picture_id], texts)
                        # The glyph: 10 x 10 dialog units, the smaller side, on the next button.
                        button = control(state, 1001)["rect"]
                        square = glyph_square(shot, button, origin)
                        side = min(square[2] - square[0], square[3] - square[1])
                        self.assertGreaterEqual(side, 16 * dpi // 96 * 0.9, f"glyph {square}")
                        self.assertAlmostEqual(square[2] - square[0], square[3] - square[1], delta=1)
                        glyph = shot.colours(ox + square[0], oy + square[1], ox + square[2], oy + square[3])
                        self.check_scale(dpi, len(glyph), "glyph", PALETTE)
                        self.check_likeness(shot, origin, square, BITMAPS["next"])
                with self.subTest(arch=arch, layout=layout, grown=widths):
                    # The scale took effect: the controls grew with it.
                    for dpi in self.DPIS[1:]:
                        self.assertGreater(widths[dpi], widths[96] * dpi / 96 * 0.85)

    def check_likeness(self, shot, origin, box, name, skip=()):
        compared, unlike = unlike_samples(shot, origin, box, read_bitmap(RESOURCES / name), skip)
        self.assertGreater(compared, 20, name)
        self.assertLessEqual(len(unlike), compared // 20, f"{name}: {len(unlike)} of {compared}: {unlike[:8]}")

    def check_scale(self, dpi, colours, what, blended=2 * PALETTE):
        # At 96 DPI the pages are drawn as they always were; enlarged, the
        # picture's edges blend its colours.
        if dpi != 96:
            self.assertGreater(colours, blended, f"{what}: {colours} colours, enlarged by repeating pixels")


class BackgroundTitleAtDisplayScale(unittest.TestCase):
    """A three-line title at the bottom that fits a 1024 x 768 screen at
    96 DPI is taller than the screen at 144 DPI: it shrinks until it fits, in
    a font still sized by the display's scale."""

    YELLOW = (255, 255, 0)
    TITLE = "TOP\nMID\nEND"

    def bands(self, shot):
        """Runs of rows that hold title-coloured pixels: (first, last) each."""
        runs, start = [], None
        for y, row in enumerate(shot.rows):
            lit = self.YELLOW in row
            if lit and start is None:
                start = y
            if not lit and start is not None:
                runs.append((start, y - 1))
                start = None
        if start is not None:
            runs.append((start, shot.height - 1))
        return runs

    def shoot(self, arch, dpi, tmp, size, position):
        work = Path(tmp)
        payload = work / "payload"
        payload.mkdir(exist_ok=True)
        (payload / "app.txt").write_text("app\n")
        # No page owns the window while the hidden batch waits: the driver takes it then.
        manifest = manifests.write_manifest(
            work / "title.toml", payload, product="Title", default_dir="C:\\Title",
            flags={"no_background_window": False, "pre_install_batch_flag": True},
            sections={"window": {"title": self.TITLE, "title_size": size, "title_position": position,
                                 "title_colour": "#FFFF00", "top_colour": "#000040", "bottom_colour": "#000040"},
                      "batches": {"pre_install": "ping -n 4 127.0.0.1 > nul"}})
        exe = manifests.build(manifest, work / "title.exe")
        shots = work / "shots"
        with own_display("1024x768") as display, Prefix(arch, env={"DISPLAY": display}, dpi=dpi) as prefix:
            run = prefix.run(str(exe), "/a", plan=[on(class_="SEA Window Class", times=1).wait(800).shot("bg")],
                             shots=shots, timeout=60)
        self.assertEqual(run.exit_code, 1, run.dump())
        shot = Shot(shots / "bg.bmp")
        self.assertEqual((shot.width, shot.height), (1024, 768))
        return shot

    def test_title_stays_whole_on_screen(self):
        # (position, title size): 6 x 26 points, three lines, is 624 pixels at
        # 96 DPI and 936 at 144; the default size fits at every scale.
        cases = (("bottom-left", 6.0), ("top-centre", 1.0))
        for arch in ARCHS:
            for position, size in cases:
                heights = {}
                for dpi in (96, 144):
                    with self.subTest(arch=arch, position=position, dpi=dpi), tempfile.TemporaryDirectory() as tmp:
                        bands = self.bands(self.shoot(arch, dpi, tmp, size, position))
                        self.assertEqual(len(bands), 3, f"rows of each line: {bands}")
                        self.assertGreater(bands[0][0], 0, f"the first line starts above the screen: {bands}")
                        self.assertLess(bands[-1][1], 767, f"the last line ends below the screen: {bands}")
                        heights[dpi] = bands[0][1] - bands[0][0] + 1
                if len(heights) < 2:
                    continue  # a failed run above says why
                with self.subTest(arch=arch, position=position, heights=heights):
                    # The letters follow the display's scale, whether shrunk to fit or not.
                    self.assertGreater(heights[144], heights[96] * 1.1)


if __name__ == "__main__":
    unittest.main()

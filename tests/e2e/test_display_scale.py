"""Every window at every display scale: at 96, 120, 144 and 192 DPI, each
wizard page in each layout, the password and must-uninstall pages, the
message boxes, the progress window, the background window, the
uninstaller's confirmation and progress, and the crash dialog, on a screen
of the size such displays have. For every visible control the program
itself measures (the UI driver's layout probe): it lies inside its parent's
client area, overlaps no sibling (pictures and group boxes lie behind
others), and its text, measured with its own font, fits its rectangle; each
window, and the background window that owns the pages, lies on the work
area. The table of scales runs in the 32-bit prefix only: the runtime is the
same 32-bit program in both."""

import tempfile
import unittest
from pathlib import Path

import manifests
from harness import ARCHS, IDNO, IDOK, Prefix, on, program
from wizard_packages import LAYOUTS, write_installer

# DPI and the screen of a display at that scale: 96 DPI on the smallest
# screen users still have, the others as laptops and monitors ship them.
SCALES = ((96, "1024x768"), (120, "1600x900"), (144, "1920x1080"), (192, "3840x2160"))

CRASH_EXIT = 2701
CRASH_LAYOUTS = (0, 1, 2)


def intersects(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def layout_faults(name, probe, dpi):
    """What is wrong with one recorded layout, as readable lines."""
    if probe is None:
        return [f"{name}: the layout probe did not answer"]
    faults = []
    if probe["dpi"] != dpi:
        faults.append(f"{name}: the program runs at {probe['dpi']} DPI, not {dpi}")
    work = probe["work_area"]
    windows = [(name, probe["rect"])]
    if probe["owner"]:
        windows.append((f"{name}: owner {probe['owner']['class']}", probe["owner"]["rect"]))
    for label, r in windows:
        if r[0] < work[0] or r[1] < work[1] or r[2] > work[2] or r[3] > work[3]:
            faults.append(f"{label}: window {r} leaves the work area {work}")
    shown = [c for c in probe["controls"] if c["visible"]]
    for c in shown:
        label = f"{name}: {c['class']} {c['id']} {c['text'][:30]!r}"
        x0, y0, x1, y1 = c["rect"]
        pw, ph = c["parent_client"]
        if x0 < 0 or y0 < 0 or x1 > pw or y1 > ph:
            faults.append(f"{label} at {c['rect']} leaves its parent's client area {pw}x{ph}")
        need, room = c["need"], c["client"]
        if (need[0] >= 0 and need[0] > room[0]) or (need[1] >= 0 and need[1] > room[1]):
            faults.append(f"{label} needs {need[0]}x{need[1]}, has {room[0]}x{room[1]}")
    behind = ("picture", "group")
    for i, a in enumerate(shown):
        for b in shown[i + 1:]:
            if a["parent"] == b["parent"] and a["kind"] not in behind and b["kind"] not in behind and \
                    intersects(a["rect"], b["rect"]):
                faults.append(f"{name}: {a['class']} {a['id']} {a['rect']} overlaps {b['class']} {b['id']} {b['rect']}")
    return faults


def recorded_layouts(run):
    """{name: probe} of the run's layout events (the last of each name)."""
    return {e["name"]: e["probe"] for e in run.transcript if e["event"] == "layout"}


def shown(text):
    """The start of a string-table text, up to its first placeholder."""
    return text.split("<")[0].split("%")[0].split("\n")[0]


def walk_plan(layout, texts):
    """Every page of one layout in the builder's own English texts, each
    recorded before it is answered; the password is first mistyped and the
    progress window's Cancel is answered No, for their boxes."""
    return [
        on(has_id=1017, times=1).layout("language").click(1001),
        on(text=shown(texts["1"]), times=1).layout("greeting").click(1001 if layout != "plain" else IDOK),
        on(has_id=1019, times=1).layout("password").type(1019, "wrong").click(1001),
        on(text=shown(texts["102"]), times=1).layout("wrong password box").click(IDOK),
        on(has_id=1019).type(1019, "Secret").click(1001),
        on(has_id=1005, text="Licence of", times=1).layout("licence").click(1001),
        on(has_id=1005, text="Readme", times=1).layout("readme").click(1001),
        on(has_id=1036, times=1).wait(300).layout("choose directory").click(1001),
        on(has_id=1015, times=1).layout("start menu").click(1001),
        on(has_id=1007, times=1).wait(300).layout("progress").click(1003),
        on(text=shown(texts["28"]), times=1).layout("stop question box").click(IDNO),
        on(has_id=1027, times=1).layout("summary").click(1001),
    ]


WALK_PAGES = ("language", "greeting", "password", "wrong password box", "licence", "readme",
              "choose directory", "start menu", "progress", "stop question box", "summary")


class EveryWindowAtEveryScale(unittest.TestCase):
    def walk(self, prefix, work, layout, dpi, desktop):
        exe = write_installer(work, name=f"Scale{layout.replace('-', '')}", layout=layout, builtin_texts=True,
                              flags={"no_background_window": False, "choose_directory_page": True,
                                     "button_glyphs": layout == "header"},
                              install={"password": "Secret"},
                              pages={"greeting_link": "https://example.com/",
                                     "finish_program": "%InstallDir%\\app.txt",
                                     "finish_document": "%InstallDir%\\app.txt",
                                     "finish_command": "cmd.exe /c rem"},
                              window={"minimum_step_time": 1500, "title_position": "top-centre",
                                      "copyright_text": "(c) Keelhold Examples", "copyright_position": "bottom-right"})
        texts = manifests.string_tables(exe)["English"]
        run = prefix.run(str(exe), "", plan=walk_plan(layout, texts), timeout=120, desktop=desktop)
        self.assertEqual(run.exit_code, 1, run.dump())
        layouts = recorded_layouts(run)
        missing = [p for p in WALK_PAGES if p not in layouts]
        self.assertEqual(missing, [], f"{layout} at {dpi} DPI: pages never reached\n{run.dump()}")
        # The pages are owned by the background window, which the probe records with them.
        self.assertEqual(layouts["language"]["owner"]["class"], "SEA Window Class")
        return {f"{layout} {name}": probe for name, probe in layouts.items()}

    def must_uninstall(self, prefix, work, desktop):
        # A later version of the last walk's product, which asks to remove it first;
        # the page shows in automatic mode too, alone.
        exe = write_installer(work, name="Scaleheader", builtin_texts=True, languages=("English",),
                              flags={"must_uninstall_older": True})
        manifest = work / "Scaleheader.toml"
        manifest.write_text(manifest.read_text(encoding="utf-8").replace('version = "1.0"', 'version = "2.0"'),
                            encoding="utf-8")
        exe = manifests.build(manifest, exe)
        plan = [on(class_="#32770", has_id=1001, times=1).layout("must uninstall").click(1003)]
        run = prefix.run(str(exe), "/a", plan=plan, timeout=60, desktop=desktop)
        return recorded_layouts(run)

    def uninstall(self, prefix, desktop):
        # The plain walk's product: the confirmation box and the removal's own progress window.
        plan = [on(has_id=6, times=1).layout("uninstall question box").click(6),
                on(has_id=1007, times=1).layout("uninstall progress")]
        run = prefix.run("C:\\Scaleplain\\Uninstall.exe", '/u:"Scaleplain"', plan=plan, timeout=60, desktop=desktop)
        self.assertEqual(run.exit_code, 0, run.dump())
        return recorded_layouts(run)

    def crash_dialogs(self, prefix, desktop):
        found = {}
        for layout in CRASH_LAYOUTS:
            args = ["write", str(layout), "C:\\ScaleCrash", "-", "-", "C:\\clipboard.txt"]
            plan = [on(title="Illegal Operation", times=1).wait(200).layout(f"crash dialog {layout}").click(CRASH_EXIT)]
            run = prefix.run(program("crash_probe.exe"), args, plan=plan, timeout=60, desktop=desktop)
            found.update(recorded_layouts(run))
        return found

    @unittest.skipUnless("win32" in ARCHS, "the runtime is the same 32-bit program in both prefixes")
    def test_nothing_clipped_overlapping_or_off_screen(self):
        for dpi, desktop in SCALES:
            with self.subTest(dpi=dpi), tempfile.TemporaryDirectory() as tmp, Prefix("win32", dpi=dpi) as prefix:
                work = Path(tmp)
                layouts = {}
                for layout in LAYOUTS:
                    layouts.update(self.walk(prefix, work, layout, dpi, desktop))
                layouts.update(self.must_uninstall(prefix, work, desktop))
                layouts.update(self.uninstall(prefix, desktop))
                layouts.update(self.crash_dialogs(prefix, desktop))
                for name in ("must uninstall", "uninstall question box", "uninstall progress"):
                    self.assertIn(name, layouts)
                for layout in CRASH_LAYOUTS:
                    self.assertIn(f"crash dialog {layout}", layouts)
                faults = [f for name, probe in layouts.items() for f in layout_faults(name, probe, dpi)]
                self.assertEqual(faults, [], f"at {dpi} DPI on {desktop}:\n" + "\n".join(faults))


if __name__ == "__main__":
    unittest.main()

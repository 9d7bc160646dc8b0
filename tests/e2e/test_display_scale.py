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
from harness import ARCHS, Prefix, on, program
from layout_walk import layout_faults, recorded_layouts, walk
from wizard_packages import LAYOUTS, write_installer

# DPI and the screen of a display at that scale: 96 DPI on the smallest
# screen users still have, the others as laptops and monitors ship them.
SCALES = ((96, "1024x768"), (120, "1600x900"), (144, "1920x1080"), (192, "3840x2160"))

CRASH_EXIT = 2701
CRASH_LAYOUTS = (0, 1, 2)


class EveryWindowAtEveryScale(unittest.TestCase):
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
                    layouts.update(walk(prefix, work, f"Scale{layout.replace('-', '')}", layout, desktop))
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

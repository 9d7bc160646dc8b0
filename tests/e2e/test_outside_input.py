"""What comes from outside decides no more than it should. Texts of the
package are data, never formats: refusals, the uninstaller's questions and
its failure text, each given a run of "%s" and "%n" that would read or write
the stack if it reached the formatter, show their one field filled and every
other conversion as written, and nothing crashes. A relative /d: is refused
before anything is installed. A title size that the builder refuses, patched
into a package, is clamped and logged."""

import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix, program
from package_tool import Installer

HOSTILE = " %s%s%s%s%s%s%s%s%s%s%s%s%n%n%d%x"
FONT_SOURCE = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
FONT_LABEL = "DejaVu Sans (TrueType)"
PRODUCT = "Texts Are Data"
INSTALL_DIR = "C:\\Texts Are Data"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
VIEW = 32


def filled(prefix):
    """A message made of prefix, one filled field and the hostile rest."""
    return re.compile("^" + re.escape(prefix) + r"(.+?)" + re.escape(HOSTILE) + "$", re.S)


class PackageTextsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-texts-"))
        payload = cls.work / "payload"
        payload.mkdir()
        (payload / "held.txt").write_bytes(b"held open while uninstalling")
        (cls.work / "shared.dat").write_bytes(b"counted")

        def build(name, files=None, **options):
            manifest = manifests.write_manifest(cls.work / f"{name}.toml", payload, product=PRODUCT,
                                                default_dir=INSTALL_DIR, files=files, **options)
            return manifests.build(manifest, cls.work / f"{name}.exe")

        interactive = {"install": {"automatic": "command-line"}}
        cls.only64 = build("only64", sections=dict(interactive, product={"bitness": "64-bit"},
                                                   strings={"81": "Needs %d-bit." + HOSTILE}))
        cls.only32 = build("only32", sections=dict(interactive, product={"bitness": "32-bit"},
                                                   strings={"81": "Needs %d-bit." + HOSTILE}))
        cls.excluded = build("excluded", flags={"errors_in_automatic_mode": True},
                             sections={"install": {"excluded_systems": 0xFFFFFFFF},
                                       "strings": {"61": "Not on %s." + HOSTILE}})
        cls.product = build("product", files=[
            {"source": str(payload)},
            {"source": str(FONT_SOURCE), "kind": "font", "label": FONT_LABEL},
            {"source": str(cls.work / "shared.dat"), "kind": "shared"},
        ], flags={"ask_before_font_removal": True, "ask_before_shared_removal": True},
            sections={"strings": {"56": "Remove the font %s?" + HOSTILE,
                                  "59": "Remove the shared file %s?" + HOSTILE,
                                  "10": "The uninstallation failed: %s" + HOSTILE}})

        # The title size (field 5, an f64) follows the taskbar text and the title.
        titled = build("titled", flags={"no_background_window": False},
                       sections={"window": {"taskbar_text": "TASKMARK", "title": "TITLEMRK"}})
        inst = Installer(titled.read_bytes())
        block = bytearray(inst.settings())
        at = block.index(b"TASKMARK\0") + len(b"TASKMARK\0") + len("TITLEMRK\0".encode("utf-16-le"))
        block[at:at + 8] = struct.pack("<d", 2000.0)
        inst.set_settings(bytes(block))
        cls.huge_title = cls.work / "huge-title.exe"
        cls.huge_title.write_bytes(inst.bytes())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_refusals(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                refused = self.only64 if arch == "win32" else self.only32
                bits = "64" if arch == "win32" else "32"
                cases = [(refused, (), "Needs " + bits + "-bit." + HOSTILE),
                         (self.excluded, ("/a",), None)]
                for installer, args, expected in cases:
                    run = installs.run_installer(prefix, installs.installer_in(prefix, installer), args=args)
                    self.assertEqual(run.exit_code, 1, run.dump())
                    self.assertFalse(prefix.exists(INSTALL_DIR + "\\held.txt"))
                    messages = run.messages()
                    self.assertEqual(len(messages), 1, run.dump())
                    if expected:
                        self.assertEqual(messages[0], expected)
                    else:
                        self.assertRegex(messages[0], filled("Not on "))
                        self.assertTrue(filled("Not on ").match(messages[0]).group(1).startswith("Windows"))

    def test_uninstall_questions_and_failure(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = installs.run_installer(prefix, installs.installer_in(prefix, self.product))
                self.assertEqual(run.exit_code, 1, run.dump())
                self.assertEqual(run.messages(), [], run.dump())
                held = INSTALL_DIR + "\\held.txt"
                holder = subprocess.Popen(["wine", str(program("file_holder.exe")), held, "kh-unused", "120000"],
                                          env=prefix.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
                try:
                    time.sleep(3)  # the holder has opened the file once Wine has started it
                    command = prefix.reg_value(KEY, "UninstallString", view=VIEW)[1]
                    exe, args = re.match(r'"([^"]+)"\s*(.*)', command).groups()
                    # Every question takes its default, Yes; the failure is answered OK.
                    run = prefix.run(exe, args, timeout=90, grace=30)
                    self.assertEqual(run.exit_code, 2, run.dump())  # incomplete: the held file stays
                    messages = run.messages()
                    for prefix_text, field in [("Remove the font ", FONT_LABEL.split(" (")[0]),
                                               ("Remove the shared file ", "shared.dat"),
                                               ("The uninstallation failed: ", held)]:
                        shown = [m for m in messages if m.startswith(prefix_text)]
                        self.assertEqual(len(shown), 1, run.dump())
                        self.assertRegex(shown[0], filled(prefix_text))
                        self.assertIn(field, filled(prefix_text).match(shown[0]).group(1))
                finally:
                    holder.kill()
                    holder.wait(timeout=30)

    def test_relative_directory_is_refused(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                exe = installs.installer_in(prefix, self.product)
                run = prefix.run(exe, "/a /d:RelProduct", cwd="C:\\installers", timeout=60)
                self.assertEqual(run.exit_code, 1, run.dump())
                messages = run.messages()
                self.assertEqual(len(messages), 1, run.dump())
                self.assertTrue(messages[0].startswith("The installation directory must be a full path, such as "
                                                       "C:\\Program Files\\Product:\r\nRelProduct\r\n"), messages)
                self.assertFalse(prefix.exists("C:\\installers\\RelProduct"))
                self.assertIsNone(prefix.registry(KEY, view=VIEW))

    def test_title_size_beyond_its_bound_is_clamped_and_logged(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = installs.run_installer(prefix, installs.installer_in(prefix, self.huge_title))
                self.assertEqual(run.exit_code, 1, run.dump())
                self.assertEqual(run.messages(), [], run.dump())
                log = prefix.read_file(INSTALL_DIR + "\\Install.LOG")
                self.assertIn(b"Title size 2000 is out of range; 10 is used.\r\n", log)
                self.assertTrue(prefix.exists(INSTALL_DIR + "\\held.txt"))
                # The uninstaller reads the size back from its key, which anyone can change.
                self.assertEqual(prefix.reg_value(KEY, "TitleSize", view=VIEW)[1], "10")
                prefix.reg_add(KEY, "TitleSize", "2000", view=VIEW)
                command = prefix.reg_value(KEY, "QuietUninstallString", view=VIEW)[1]
                exe, args = re.match(r'"([^"]+)"\s*(.*)', command).groups()
                removal = prefix.run(exe, args, timeout=90, grace=30)
                self.assertEqual(removal.exit_code, 0, removal.dump())
                uninstall_log = prefix.read_text(f"C:\\users\\{prefix.user}\\Temp\\{PRODUCT} Uninstall.LOG")
                self.assertIn("Title size 2000 is out of range; 10 is used.\r\n", uninstall_log)
                self.assertFalse(prefix.exists(INSTALL_DIR + "\\held.txt"))


if __name__ == "__main__":
    unittest.main()

"""Installing over an earlier installation made by our own installer: one
table of scenarios, each an earlier installation, an optional change by
hand, and a second installer; each row checks the messages shown, the
directory used, the batches that ran, the "Install type:" line of the newest
Install.LOG block and the uninstall registration afterwards."""

import shutil
import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, IDCANCEL, IDYES, Prefix, on

PRODUCT = "Over Demo"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
MASTER_PRODUCT = "Over Master"
DEFAULT_DIR = "C:\\Over"
MARKS = "C:\\marks"

STRINGS = {
    "2": "Existing Installation",
    "3": "Installed in:",
    "4": "Same version in:",
    "5": "Older version in:",
    "6": "Newer version in:",
    "7": "Continue?",
    "9": "Remove the earlier version first.",
    "12": "Install %s first.",
    "21": "Over Setup",
    "72": "Too old to upgrade directly. Continue?",
    "98": "Installation cancelled.",
    "104": "&Uninstall",
    "106": "Version %s or newer is installed.",
}


def question(first_line, directory):
    return f"{STRINGS[first_line]}\r\n{directory}\r\n\r\n{STRINGS['7']}"


class InstallOverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-over-"))
        cls.built = {}

    @classmethod
    def installer(cls, version, product=PRODUCT, flags=None, uninstall=None, default_dir=DEFAULT_DIR, product_keys=None):
        """An installer of the product at version, built once per variant."""
        name = f"{product}-{version}-{sorted((flags or {}).items())}-{sorted((uninstall or {}).items())}-{default_dir}"
        if name in cls.built:
            return cls.built[name]
        n = len(cls.built)
        payload = cls.work / f"payload{n}"
        payload.mkdir()
        (payload / "v.txt").write_text(version)
        sections = {
            "strings": dict(STRINGS),
            "install": {"automatic": "command-line"},
            "uninstall": dict(uninstall or {}),
            "product": dict(product_keys or {}),
            "batches": {"upgrade": f"echo {version}> {MARKS}\\upgrade.txt",
                        "reinstall": f"echo {version}> {MARKS}\\reinstall.txt"},
        }
        all_flags = {"version_relation_question": True, "no_summary": True, "no_greeting": True,
                     "choose_directory_page": False}
        all_flags.update(flags or {})
        manifest = manifests.write_manifest(cls.work / f"over{n}.toml", payload, product=product, version=version,
                                            default_dir=default_dir, flags=all_flags, sections=sections)
        cls.built[name] = manifests.build(manifest, cls.work / f"over{n}.exe")
        return cls.built[name]

    def run_setup(self, prefix, exe, args, plan=(), grace=10):
        exe_win = installs.installer_in(prefix, exe, name=exe.name)
        run = prefix.run(exe_win, args, plan=plan, timeout=120, grace=grace)
        self.assertFalse(run.timed_out, run.dump())
        self.assertEqual(run.exit_code, 1, run.dump())
        return run

    def marks(self, prefix):
        folder = prefix.host_path(MARKS)
        return {p.stem: p.read_text().strip() for p in folder.iterdir()} if folder.exists() else {}

    def newest_type_line(self, prefix, directory):
        log = prefix.read_file(directory + "\\Install.LOG")
        block = log.split(installs.SEPARATOR)[-1]
        lines = [l for l in block.split(b"\r\n") if l.startswith(b"Install type: ")]
        return lines[0].decode() if lines else None

    def test_install_over_scenarios(self):
        remove_old_dir = lambda prefix: shutil.rmtree(prefix.host_path("C:\\Old"))
        rows = [
            # name, earlier (installer, args), change, second (installer, args, plan),
            # messages, directory, batches, type line, registered version
            ("same version", (self.installer("1.0"), "/a"), None,
             (self.installer("1.0"), '/d:"C:\\Elsewhere"', [on(text=STRINGS["4"]).click(IDYES)]),
             [question("4", DEFAULT_DIR)], DEFAULT_DIR, {"reinstall": "1.0"}, "Install type: Reinstall", "1.0"),
            ("upgrade", (self.installer("1.0"), "/a"), None,
             (self.installer("2.0"), "", [on(text=STRINGS["5"]).click(IDYES)]),
             [question("5", DEFAULT_DIR)], DEFAULT_DIR, {"upgrade": "2.0", "reinstall": "2.0"},
             "Install type: Reinstall", "2.0"),
            ("upgrade in automatic mode: no question, no relation", (self.installer("1.0"), "/a"), None,
             (self.installer("2.0"), "/a", []),
             [], DEFAULT_DIR, {"reinstall": "2.0"}, "Install type: Reinstall", "2.0"),
            ("newer installed, declined", (self.installer("3.0"), "/a"), None,
             (self.installer("2.0"), "", [on(text=STRINGS["6"]).click(7)]),
             [question("6", DEFAULT_DIR), STRINGS["98"]], None, {}, None, "3.0"),
            ("newer installed, no downgrade",
             (self.installer("3.0", uninstall={"no_downgrade_below": "2.5"}), "/a"), None,
             (self.installer("2.0"), "", []),
             ["Version 2.5 or newer is installed."], None, {}, None, "3.0"),
            ("below the upgrade minimum, cancelled", (self.installer("1.0"), "/a"), None,
             (self.installer("2.0", flags={"ask_before_old_upgrade": True},
                             uninstall={"upgrade_minimum": "1.5"}), "",
              [on(text=STRINGS["5"]).click(IDYES), on(text=STRINGS["72"]).click(IDCANCEL)]),
             [question("5", DEFAULT_DIR), STRINGS["72"]], None, {}, None, "1.0"),
            ("earlier folder deleted by hand", (self.installer("1.0"), '/a /d:"C:\\Old"'), remove_old_dir,
             (self.installer("2.0"), "/a", []),
             [], DEFAULT_DIR, {}, "Install type: New", "2.0"),
            ("must uninstall below 1.5, relaunched",
             (self.installer("1.0"), "/a"), None,
             (self.installer("2.0", flags={"must_uninstall_older": True}, uninstall={"must_uninstall_below": "1.5"}),
              "/a", [on(text=STRINGS["9"]).click(1001)]),
             [], DEFAULT_DIR, {}, "Install type: New", "2.0"),
        ]
        for arch in ARCHS:
            for name, earlier, change, second, messages, directory, batches, type_line, version in rows:
                with self.subTest(arch=arch, row=name), Prefix(arch) as prefix:
                    prefix.host_path("C:\\").joinpath("marks").mkdir()
                    run = self.run_setup(prefix, *earlier)
                    self.assertEqual(run.messages(), [])
                    old_dir = prefix.reg_value(KEY, "InstallLocation", view=32)[1]
                    if change:
                        change(prefix)
                    run = self.run_setup(prefix, *second, grace=60)
                    self.assertEqual(run.messages(), messages, run.dump())
                    self.assertEqual(self.marks(prefix), batches)
                    self.assertEqual(prefix.reg_value(KEY, "DisplayVersion", view=32)[1], version)
                    if directory:
                        self.assertEqual(prefix.read_text(directory + "\\v.txt"), version)
                        self.assertEqual(prefix.reg_value(KEY, "InstallLocation", view=32)[1], directory)
                        self.assertEqual(self.newest_type_line(prefix, directory), type_line)
                        self.assertFalse(prefix.exists("C:\\Elsewhere"))
                    else:
                        self.assertEqual(prefix.read_text(old_dir + "\\v.txt"), version, "left as it was")

    def test_must_uninstall_page(self):
        """The page shows up also in automatic mode; Cancel leaves the earlier
        installation alone."""
        second = self.installer("2.0", flags={"must_uninstall_older": True})
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                self.run_setup(prefix, self.installer("1.0"), "/a")
                run = self.run_setup(prefix, second, "/a", plan=[on(text=STRINGS["9"]).click(1003)])
                page = [w for w in run.windows() if w.get("class") == "#32770" and w.get("kind") != "messagebox"]
                self.assertTrue(page, run.dump())
                self.assertEqual(page[0]["title"], STRINGS["21"])
                texts = {c["id"]: c["text"] for c in page[0]["controls"]}
                self.assertEqual(texts[1009], STRINGS["9"])
                self.assertEqual(texts[1001], STRINGS["104"])
                self.assertEqual(prefix.read_text(DEFAULT_DIR + "\\v.txt"), "1.0")

    def test_master_product(self):
        child = self.installer("1.0", product="Over Addon", flags={"master_product": True}, default_dir="<master>",
                               product_keys={"master_key": MASTER_PRODUCT, "master_name": "The Master"})
        master = self.installer("5.0", product=MASTER_PRODUCT, default_dir="C:\\MasterHome")
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = self.run_setup(prefix, child, "/a")
                self.assertEqual(run.messages(), [], "errors stay silent in automatic mode")
                run = self.run_setup(prefix, child, "")
                self.assertEqual(run.messages(), ["Install The Master first."])
                self.assertFalse(prefix.exists("C:\\MasterHome"))
                self.run_setup(prefix, master, "/a")
                run = self.run_setup(prefix, child, "/a")
                self.assertEqual(run.messages(), [])
                self.assertEqual(prefix.read_text("C:\\MasterHome\\v.txt"), "1.0")


if __name__ == "__main__":
    unittest.main()

"""What was there before an installation survives it and its removal:
folders the product only put files into (the user's Documents, Program
Files, a folder of the user's own), the shell's desktop.ini files in folders
that stay, and the folders a run that ends early did not make."""

import shutil
import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix, program

PRODUCT = "KH Spare Demo"
INSTALL_DIR = "C:\\KH Spare Demo"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
SHELL_INI = b"[.ShellClassInfo]\r\nLocalizedResourceName=@%SystemRoot%\\system32\\shell32.dll,-21770\r\n"
PROGRAM_FILES = ("C:\\Program Files", "C:\\Program Files (x86)")
# A folder of the user's own, empty, that the product puts a new folder into.
USERS_OWN = "C:\\Tools"
# A start-menu folder of our name in a group, both there before and empty,
# that our shortcut goes into.
GROUP = "KH Group"


def uninstall(test, prefix):
    command = prefix.reg_value(KEY, "QuietUninstallString", view=32)[1]
    program_path = command[1:command.index('"', 1)]
    run = prefix.run(program_path, command[command.index('"', 1) + 1:].strip(), timeout=90, grace=30)
    test.assertEqual(run.exit_code, 0, run.dump())
    test.assertEqual(run.messages(), [])
    return run


class ExistingFoldersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-spare-"))
        for name in ("doc.txt", "vendor.txt", "tool.txt", "app.txt", "pic.txt"):
            (cls.work / name).write_bytes(b"ours " + name.encode())
        (cls.work / "desktop.ini").write_bytes(b"[.ShellClassInfo]\r\nIconResource=ours.ico,0\r\n")
        files = [
            {"source": str(cls.work / "doc.txt"), "folder": "%DocumentDir%\\"},
            {"source": str(cls.work / "vendor.txt"), "folder": "%ProgramsDir%\\VendorX\\"},
            {"source": str(cls.work / "tool.txt"), "folder": USERS_OWN + "\\KH Tool\\bin\\"},
            {"source": str(cls.work / "app.txt"), "destination": "sub"},
            # The package's own shell file, in the installation folder itself.
            {"source": str(cls.work / "desktop.ini")},
            {"source": str(cls.work / "pic.txt"), "start_menu_shortcut": True, "label": "Pictures"},
        ]
        manifest = manifests.write_manifest(cls.work / "spare.toml", None, product=PRODUCT,
                                            default_dir=INSTALL_DIR, uninstall_subfolder="uninstall", files=files,
                                            sections={"install": {"start_menu_folder": GROUP + "\\" + PRODUCT}})
        cls.installer = manifests.build(manifest, cls.work / "spare.exe")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_folders_and_shell_files_that_were_there_stay(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                documents = f"C:\\users\\{prefix.user}\\Documents"
                prefix.host_path(documents).mkdir(parents=True, exist_ok=True)
                prefix.host_path(documents + "\\desktop.ini").write_bytes(SHELL_INI)
                for folder in PROGRAM_FILES:
                    if prefix.exists(folder):
                        prefix.host_path(folder + "\\desktop.ini").write_bytes(SHELL_INI)
                prefix.host_path(USERS_OWN).mkdir()
                programs = f"C:\\users\\{prefix.user}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
                prefix.host_path(programs + f"\\{GROUP}\\{PRODUCT}").mkdir(parents=True)

                run = installs.run_installer(prefix, installs.installer_in(prefix, self.installer))
                self.assertEqual(run.exit_code, 1, run.dump())
                self.assertTrue(prefix.exists(documents + "\\doc.txt"))
                self.assertTrue(prefix.exists(programs + f"\\{GROUP}\\{PRODUCT}\\Pictures.lnk"))
                # The package's desktop.ini outlives the run that installed it.
                self.assertEqual(prefix.read_file(INSTALL_DIR + "\\desktop.ini"),
                                 (self.work / "desktop.ini").read_bytes())
                [vendor] = [f + "\\VendorX" for f in PROGRAM_FILES if prefix.exists(f + "\\VendorX\\vendor.txt")]
                # The user's shell file in a folder of the product that stays.
                prefix.host_path(INSTALL_DIR + "\\sub\\desktop.ini").write_bytes(SHELL_INI)
                prefix.host_path(INSTALL_DIR + "\\sub\\notes.txt").write_bytes(b"mine")

                uninstall(self, prefix)
                self.assertEqual(prefix.listdir(documents), ["desktop.ini"])
                self.assertEqual(prefix.read_file(documents + "\\desktop.ini"), SHELL_INI)
                for folder in PROGRAM_FILES:
                    if prefix.exists(folder):
                        self.assertEqual(prefix.read_file(folder + "\\desktop.ini"), SHELL_INI, folder)
                self.assertFalse(prefix.exists(vendor))
                # What the product made inside the user's folder goes; the folder stays, empty.
                self.assertTrue(prefix.exists(USERS_OWN))
                self.assertEqual(prefix.listdir(USERS_OWN), [])
                self.assertEqual(prefix.listdir(INSTALL_DIR + "\\sub"), ["desktop.ini", "notes.txt"])
                self.assertEqual(prefix.listdir(programs + "\\" + GROUP), [PRODUCT])
                self.assertEqual(prefix.listdir(programs + f"\\{GROUP}\\{PRODUCT}"), [])
                self.assertEqual(prefix.read_file(INSTALL_DIR + "\\sub\\desktop.ini"), SHELL_INI)
                self.assertIsNone(prefix.registry(KEY, view=32))


# Keys that were there before the product, each with what it holds: another
# product of the same maker under a product key of the same name, a user's
# settings, and empty keys the product only adds to.
EXISTING_KEYS = {
    ("HKLM\\Software\\KH Vendor", 32): {"Shared": "other"},
    ("HKLM\\Software\\KH Vendor\\Other Product", 32): {"Path": "C:\\Other"},
    ("HKCU\\Software\\KH Vendor", None): {"Theme": "dark"},
    ("HKLM\\Software\\KH Users Key", 32): {},
    ("HKCU\\Software\\KH Users Empty", None): {},
    ("HKCU\\Software\\KH Per User", None): {},
}
REGISTRY = [
    {"key": "\\HKLM\\Software\\KH Users Key", "name": "Ours", "data": "x"},
    {"key": "\\HKCU\\Software\\KH Users Empty"},
    {"key": "\\HKAU\\Software\\KH Per User", "name": "Level", "type": "dword", "data": "7"},
    # Made by the product alone: goes whole.
    {"key": "\\HKLM\\Software\\KH Fresh\\Deep", "name": "V", "data": "1"},
    {"key": "\\HKCU\\Software\\KH Fresh Key\\Deep"},
]


class OlderUninstallDataTest(unittest.TestCase):
    """Uninstall.DAT of an installation that did not say what it created: its
    folders still go with their emptied parents, but never a special folder."""

    def test_parents_of_listed_folders_stop_at_special_folders(self):
        work = Path(tempfile.mkdtemp(prefix="kh-spare-old-"))
        self.addCleanup(shutil.rmtree, work, True)
        (work / "doc.txt").write_bytes(b"doc")
        (work / "deep.txt").write_bytes(b"deep")
        files = [{"source": str(work / "doc.txt"), "folder": "%DocumentDir%\\KH Old\\"},
                 {"source": str(work / "deep.txt"), "destination": "a\\b"}]
        manifest = manifests.write_manifest(work / "old.toml", None, product=PRODUCT, default_dir=INSTALL_DIR,
                                            uninstall_subfolder="uninstall", files=files)
        installer = manifests.build(manifest, work / "old.exe")
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                documents = f"C:\\users\\{prefix.user}\\Documents"
                prefix.host_path(documents).mkdir(parents=True, exist_ok=True)
                prefix.host_path(documents + "\\desktop.ini").write_bytes(SHELL_INI)
                run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
                self.assertEqual(run.exit_code, 1, run.dump())
                # As an older installation wrote it: each file's own folder, no [Created].
                data_path = prefix.host_path(INSTALL_DIR + "\\uninstall\\Uninstall.DAT")
                data = data_path.read_bytes()
                self.assertIn(b"\r\n\r\n[Created]\r\n", data)
                removals, rest = data.split(b"\r\n\r\n[Strings]", 1)
                removals = b"\r\n".join(line for line in removals.split(b"\r\n")
                                        if not line.startswith(b"~") or line.endswith((b"KH Old", b"\\b")))
                data_path.write_bytes(removals + b"\r\n\r\n[Strings]" + rest.split(b"\r\n\r\n[Created]")[0])

                uninstall(self, prefix)
                self.assertEqual(prefix.listdir(documents), ["desktop.ini"])
                self.assertFalse(prefix.exists(INSTALL_DIR + "\\a"))


class ExistingKeysTest(unittest.TestCase):
    """A product key, and keys that registry entries write into, that were
    there before keep what they held; only what the product made goes."""

    def test_keys_that_were_there_stay(self):
        work = Path(tempfile.mkdtemp(prefix="kh-spare-keys-"))
        self.addCleanup(shutil.rmtree, work, True)
        (work / "app.txt").write_bytes(b"app")
        manifest = manifests.write_manifest(work / "keys.toml", None, product=PRODUCT, default_dir=INSTALL_DIR,
                                            files=[{"source": str(work / "app.txt")}],
                                            sections={"product": {"registry_key": "KH Vendor"}})
        with open(manifest, "a", encoding="utf-8") as out:
            for entry in REGISTRY:
                out.write("[[registry]]\n" + "".join(f"{k} = {manifests.toml_value(v)}\n"
                                                      for k, v in entry.items()) + "\n")
        installer = manifests.build(manifest, work / "keys.exe")
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                for (key, view), values in EXISTING_KEYS.items():
                    prefix.wine("reg", "add", key, "/f", *(["/reg:32"] if view == 32 and arch == "win64" else []))
                    for name, data in values.items():
                        prefix.reg_add(key, name, data, view=view)
                before = {k: prefix.registry(*k) for k in EXISTING_KEYS}
                run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
                self.assertEqual(run.exit_code, 1, run.dump())
                self.assertEqual(prefix.reg_value("HKLM\\Software\\KH Fresh\\Deep", "V", view=32), ("REG_SZ", "1"))
                self.assertEqual(prefix.reg_value("HKCU\\Software\\KH Per User", "Level"), ("REG_DWORD", 7))

                uninstall(self, prefix)
                for k in EXISTING_KEYS:
                    self.assertEqual(prefix.registry(*k), before[k], k)
                self.assertIsNone(prefix.registry("HKLM\\Software\\KH Fresh", 32))
                self.assertIsNone(prefix.registry("HKCU\\Software\\KH Fresh Key"))


class EarlyExitTest(unittest.TestCase):
    """A run that ends before installing anything leaves the folder it was
    given as it was, empty or not."""

    def test_usage_error_leaves_the_given_folder(self):
        cases = [("C:\\Target", {"desktop.ini": SHELL_INI}), ("C:\\Empty", {})]
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                for folder, content in cases:
                    with self.subTest(folder=folder):
                        prefix.host_path(folder).mkdir()
                        for name, data in content.items():
                            prefix.host_path(folder + "\\" + name).write_bytes(data)
                        run = prefix.run(program("keelhold-setup.exe"), f'/d:"{folder}" /auto', timeout=30)
                        self.assertEqual(run.exit_code, 1, run.dump())
                        self.assertTrue(run.messages()[0].startswith("Illegal command line atom"), run.dump())
                        self.assertTrue(prefix.exists(folder))
                        self.assertEqual(prefix.listdir(folder), sorted(content))
                        for name, data in content.items():
                            self.assertEqual(prefix.read_file(folder + "\\" + name), data)


if __name__ == "__main__":
    unittest.main()

"""A user named Jörg installing into "Prodüct": every place a folder variable
reaches (file destinations, shortcuts, deletions, firewall entries, registry
values, the uninstaller and its key) gets the folder whole, and the
uninstallation removes all of it."""

import shutil
import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix
from shell_link import read_link

USER = "Jörg"
PRODUCT = "KH Profile Demo"
PROFILE = f"C:\\users\\{USER}"
APPDATA = PROFILE + "\\AppData\\Roaming"
DESKTOP = PROFILE + "\\Desktop"
PROGRAMS = APPDATA + "\\Microsoft\\Windows\\Start Menu\\Programs"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
VALUES_KEY = "HKCU\\Software\\KH Profile Demo"

# How the installation folder is chosen: the package's default under the
# profile, or a /d: folder that code page 1252 cannot hold.
INSTALLS = [
    ("default directory", "/a", PROFILE + "\\Documents\\Prodüct"),
    ("/d:", '/a /d:"C:\\Prodüct \u0101"', "C:\\Prodüct \u0101"),
]

# Files the package installs: (source name, folder text, where it lands below
# the installation folder, or absolute).
FILES = [
    ("app.exe", None, "app.exe"),
    ("tool.exe", "%InstallDir%\\Daten für", "Daten für\\tool.exe"),
    ("notes.txt", "%AppDataDir%\\KH Café", APPDATA + "\\KH Café\\notes.txt"),
    ("readme.txt", "%DesktopDir%", DESKTOP + "\\readme.txt"),
]
# A file there before the installation that its deletion removes, and one the
# product makes while it runs, which the uninstallation's deletion removes.
STALE = [APPDATA + "\\KH Café\\cache.old"]
RUN_LOG = "Daten für\\run.log"
# A file of the user's own beside them that no deletion names.
KEPT = APPDATA + "\\KH Café\\mine.txt"
# Registry values: (name, data text, expected value; "<dir>" is the folder).
VALUES = [
    ("Data", "%InstallDir%\\data", "<dir>\\data"),
    ("Desk", "%DesktopDir%\\Café.lnk", DESKTOP + "\\Café.lnk"),
    ("Drive", "%InstallDrive%", "C:"),
    ("Uninstall", "%UninstallDir%", "<dir>\\uninstall"),
    ("AppData", "%AppDataDir%", APPDATA),
    ("Documents", "%DocumentDir%", PROFILE + "\\Documents"),
    ("Favorites", "%FavoritesDir%", PROFILE + "\\Favorites"),
    ("StartMenu", "%StartMenuDir%", APPDATA + "\\Microsoft\\Windows\\Start Menu"),
    ("Programs", "%SMProgramsDir%", PROGRAMS),
    ("Chosen", "%StartMenuChosen%", PROGRAMS + "\\" + PRODUCT),
    ("Startup", "%StartupDir%", PROGRAMS + "\\StartUp"),
    ("Temp", "%Temp%", PROFILE + "\\AppData\\Local\\Temp"),
]


def below(folder, path):
    return path if path[1:2] == ":" else folder + "\\" + path


def narrow(path):
    """A path as the running log writes it: ANSI, else '|' and UTF-8."""
    try:
        return path.encode("cp1252")
    except UnicodeEncodeError:
        return b"|" + path.encode("utf-8")


def toml_entries(name, entries):
    return "".join(f"[[{name}]]\n" + "".join(f"{k} = {manifests.toml_value(v)}\n" for k, v in e.items()) + "\n"
                   for e in entries)


class NonAsciiFoldersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-non-ascii-"))
        files = []
        for name, folder, _ in FILES:
            (cls.work / name).write_bytes(b"MZ " + name.encode())
            files.append({"source": str(cls.work / name), **({"folder": folder} if folder else {})})
        manifest = manifests.write_manifest(
            cls.work / "p.toml", None, product=PRODUCT, default_dir="%DocumentDir%\\Prodüct",
            uninstall_subfolder="uninstall", files=files, flags={"log_file_lines": True},
            sections={"install": {"start_menu_folder": PRODUCT}})
        with open(manifest, "a", encoding="utf-8") as out:
            out.write(toml_entries("shortcut", [
                {"target": "%InstallDir%\\app.exe", "name": "Café", "desktop": True, "start_menu": True,
                 "arguments": '"%InstallDir%\\Daten für"', "working_folder": "%InstallDir%\\Daten für"}]))
            out.write(toml_entries("registry", [{"key": "\\HKCU\\Software\\KH Profile Demo", "name": n, "data": d}
                                                for n, d, _ in VALUES]))
            out.write(toml_entries("uninstall_value", [
                {"name": "ModifyPath", "kind": "text", "text": '"%InstallDir%\\setup.exe" /modify'}]))
            out.write(toml_entries("firewall", [{"program": "%InstallDir%\\app.exe", "name": "KH Profile App"}]))
            out.write(toml_entries("delete", [{"pattern": "%AppDataDir%\\KH Café\\*.old"},
                                              {"pattern": "%InstallDir%\\Daten für\\*.log", "install": False,
                                               "uninstall": True}]))
        cls.installer = manifests.build(manifest, cls.work / "setup.exe")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def check_installed(self, prefix, folder, log):
        for _, _, path in FILES:
            self.assertTrue(prefix.exists(below(folder, path)), path)
        for path in STALE:
            self.assertFalse(prefix.exists(path), path)
        self.assertTrue(prefix.exists(KEPT))
        for path in (DESKTOP + "\\Café.lnk", PROGRAMS + f"\\{PRODUCT}\\Café.lnk"):
            link = read_link(prefix.read_file(path))
            # Wine's link writer keeps the target's location only in the ANSI
            # code page (its item list holds the whole name).
            if not narrow(folder).startswith(b"|"):
                self.assertEqual(link["target"], folder + "\\app.exe", path)
            self.assertEqual(link["arguments"], f'"{folder}\\Daten für"', path)
            self.assertEqual(link["working_folder"], folder + "\\Daten für", path)
        for name, _, expected in VALUES:
            self.assertEqual(prefix.reg_value(VALUES_KEY, name), ("REG_SZ", expected.replace("<dir>", folder)), name)
        key = {name: prefix.reg_value(UNINSTALL_KEY, name, view=32) for name in
               ("InstallLocation", "UninstallString", "ModifyPath")}
        self.assertEqual(key["InstallLocation"][1], folder)
        self.assertEqual(key["UninstallString"][1], f'"{folder}\\uninstall\\Uninstall.exe" /u:"{PRODUCT}"')
        self.assertEqual(key["ModifyPath"][1], f'"{folder}\\setup.exe" /modify')
        self.assertTrue(prefix.exists(folder + "\\uninstall\\Uninstall.exe"))
        self.assertIn(b"Added firewall exception: " + narrow(folder + "\\app.exe") + b"\r\n", log)

    def test_profile_and_installation_folder_outside_ascii(self):
        for arch in ARCHS:
            for how, args, folder in INSTALLS:
                with self.subTest(arch=arch, folder=how), Prefix(arch, user=USER) as prefix:
                    self.install_and_remove(prefix, args, folder)

    def install_and_remove(self, prefix, args, folder):
        for path in STALE + [KEPT]:
            host = prefix.host_path(path)
            host.parent.mkdir(parents=True, exist_ok=True)
            host.write_bytes(b"there before")
        run = prefix.run(installs.installer_in(prefix, self.installer), args, timeout=120)
        self.assertEqual(run.exit_code, 1, run.dump())
        self.assertEqual(run.messages(), [])
        log = prefix.read_file(folder + "\\uninstall\\Install.LOG")
        self.assertIn(b"Installation Complete", log)
        self.check_installed(prefix, folder, log)
        prefix.host_path(below(folder, RUN_LOG)).write_bytes(b"made by the product")

        command = prefix.reg_value(UNINSTALL_KEY, "QuietUninstallString", view=32)[1]
        program = command[1:command.index('"', 1)]
        run = prefix.run(program, command[command.index('"', 1) + 1:].strip(), timeout=90, grace=30)
        self.assertEqual(run.exit_code, 0, run.dump())
        gone = [below(folder, p) for _, _, p in FILES + [(None, None, RUN_LOG)]]
        for path in gone + [DESKTOP + "\\Café.lnk", PROGRAMS + f"\\{PRODUCT}", folder]:
            self.assertFalse(prefix.exists(path), path)
        self.assertTrue(prefix.exists(KEPT))
        self.assertIsNone(prefix.registry(VALUES_KEY))
        self.assertIsNone(prefix.registry(UNINSTALL_KEY, view=32))


if __name__ == "__main__":
    unittest.main()

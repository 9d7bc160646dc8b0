"""Shortcuts, registry entries and file associations end to end: what the
installation makes, read back from the .lnk files and the registry (never
from our own log), and what the uninstallation leaves, which must be the
machine as it was before, adopted and replaced associations included."""

import re
import shutil
import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix
from shell_link import read_link

PRODUCT = "KH Shell Demo"
INSTALL_DIR = "C:\\KH Shell Demo"
UNINSTALL_DIR = INSTALL_DIR + "\\uninstall"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
BACKUP = PRODUCT + " Backup"
PROFILES = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList"
LOADED_SID = "S-1-5-21-1-2-3-1002"      # a second user whose hive is loaded
UNLOADED_SID = "S-1-5-21-1-2-3-1001"    # a second user who is not logged on
OUR_COMMAND = '"C:\\KH Shell Demo\\app.exe" "%1"'
DESKTOP_ICON = bytes.fromhex("0000010001001010000001002000") + b"\0" * 64


def toml_entries(name, entries):
    return "".join(f"[[{name}]]\n" + "".join(f"{k} = {manifests.toml_value(v)}\n" for k, v in e.items()) + "\n"
                   for e in entries)


SHORTCUTS = [
    {"target": "%InstallDir%\\app.exe", "name": "Tools\\Tool Max", "arguments": '~"%InstallDir%\\tool.exe" -x',
     "working_folder": "%InstallDir%\\missing", "icon": "uninstall.ico", "start_menu": True,
     "show": "maximised", "folder": "%InstallDir%\\links"},
]
REGISTRY = [
    {"key": "\\HKLM\\Software\\KH Shell Demo"},
    {"key": "\\HKLM\\Software\\KH Shell Demo\\Values", "name": "Str", "data": "%InstallDir%\\data"},
    {"key": "\\HKLM\\Software\\KH Shell Demo\\Values", "name": "Exp", "type": "expand-string",
     "data": "%InstallDir%\\data"},
    {"key": "\\HKLM\\Software\\KH Shell Demo\\Values", "name": "Bin", "type": "binary", "data": "0A 0b ff"},
    {"key": "\\HKLM\\Software\\KH Shell Demo\\Values", "name": "Dw", "type": "dword", "data": "4096"},
    {"key": "\\HKLM\\Software\\KH Shell Demo\\Values", "name": "Qw", "type": "qword", "data": "5000000000"},
    {"key": "\\HKLM\\Software\\KH Shell Demo\\Values", "name": "Multi", "type": "multi-string",
     "data": ["one", "%InstallDir%"]},
    {"key": "\\HKLM\\Software\\KH Kept", "name": "Kept", "data": "stays", "remove": False},
    {"key": "\\HKCU\\Software\\KH Shell Demo Runtime", "name": "Cache", "data": "x", "uninstall_only": True},
    {"key": "\\HKAU\\Software\\KH Shell Demo", "name": "Level", "type": "dword", "data": "7"},
]
ASSOCIATIONS = [
    # A fresh extension and class.
    {"extension": "khd", "class": "KH.Doc", "description": "KH document", "icon": "app.exe",
     "command": '"%InstallDir%\\app.exe" "%1"'},
    # An extension another class owns: the extension is ours until removal.
    {"extension": ".kho", "class": "KH.Doc", "description": "KH document",
     "command": '"%InstallDir%\\app.exe" "%1"'},
    # An extension another class owns, adopted: that class gains our verb.
    {"extension": ".khx", "class": "!KH.Adopted", "verb_label": "Open with KH", "icon": "app.exe",
     "command": '"%InstallDir%\\app.exe" "%1"'},
]
# The other product's association, there before ours.
OTHER = {
    "HKCR\\.kho": {"": "Other.Doc"},
    "HKCR\\.khx": {"": "Other.Doc"},
    "HKCR\\Other.Doc": {"": "Other document"},
    "HKCR\\Other.Doc\\DefaultIcon": {"": "C:\\other\\other.exe,0"},
    "HKCR\\Other.Doc\\shell": {"": "open"},
    "HKCR\\Other.Doc\\shell\\open": {"": "Open with Other"},
    "HKCR\\Other.Doc\\shell\\open\\command": {"": "C:\\other\\other.exe %1"},
}
# Keys whose export before the installation must equal the one after the
# uninstallation: (key, view).
ROUND_TRIP_KEYS = [(k, None) for k in ("HKCR\\.khd", "HKCR\\.kho", "HKCR\\.khx", "HKCR\\KH.Doc",
                                        "HKCR\\KH.Adopted", "HKCR\\Other.Doc",
                                        "HKCU\\Software\\KH Maker", "HKCU\\Software\\KH Shell Demo",
                                        f"HKU\\{LOADED_SID}\\Software")] + \
                  [(k, 32) for k in ("HKLM\\Software\\KH Maker", "HKLM\\Software\\KH Shell Demo")]


def write_product(work, name, extra_sections=None, files=None, shortcuts=(), registry=(), associations=(),
                  raw_registry="", flags=None, product=PRODUCT, install_dir=INSTALL_DIR):
    sections = {"install": {"start_menu_folder": product, "registry_text": raw_registry},
                "product": {"registry_key": "KH Maker\\" + product}}
    for key, values in (extra_sections or {}).items():
        sections.setdefault(key, {}).update(values)
    manifest = manifests.write_manifest(work / f"{name}.toml", None, product=product, default_dir=install_dir,
                                        uninstall_subfolder="uninstall", files=files or [],
                                        flags=dict({"log_file_lines": True}, **(flags or {})),
                                        sections=sections)
    with open(manifest, "a", encoding="utf-8") as out:
        out.write(toml_entries("shortcut", shortcuts) + toml_entries("registry", registry) +
                  toml_entries("association", associations))
    return manifests.build(manifest, work / f"{name}.exe")


def small_product(test, name, **product):
    """An installer of app.exe alone plus the given lists, built in a folder
    removed after the test."""
    work = Path(tempfile.mkdtemp(prefix=f"kh-shell-{name}-"))
    test.addCleanup(shutil.rmtree, work, True)
    (work / "app.exe").write_bytes(b"MZ")
    return write_product(work, name, files=[{"source": str(work / "app.exe")}], **product)


def set_default(prefix, key, data):
    prefix.wine("reg", "add", key, "/ve", "/d", data, "/f", *(["/reg:64"] if prefix.arch == "win64" else []))


def add_second_users(prefix):
    """One user who is logged on (hive loaded) and one who is not (only the
    hive file in the profile folder)."""
    home = prefix.host_path("C:\\users\\other")
    home.mkdir(parents=True, exist_ok=True)
    (home / "NTUSER.DAT").write_text("WINE REGISTRY Version 2\n")
    prefix.reg_add(f"{PROFILES}\\{UNLOADED_SID}", "ProfileImagePath", "C:\\users\\other", kind="REG_EXPAND_SZ")
    prefix.reg_add(f"{PROFILES}\\{LOADED_SID}", "ProfileImagePath", "C:\\users\\loaded", kind="REG_EXPAND_SZ")
    prefix.reg_add(f"HKU\\{LOADED_SID}\\Software", "Marker", "loaded")


def uninstall(test, prefix, product=PRODUCT):
    key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product
    command = prefix.reg_value(key, "QuietUninstallString", view=32)[1]
    program = command[1:command.index('"', 1)]
    run = prefix.run(program, command[command.index('"', 1) + 1:].strip(), timeout=90, grace=30)
    test.assertEqual(run.exit_code, 0, run.dump())
    return run


class ShellProductTest(unittest.TestCase):
    """One product with shortcuts from all three sources, registry entries of
    every kind and three associations."""

    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-shell-"))
        payload = cls.work / "payload"
        payload.mkdir()
        for name in ("app.exe", "starter.exe", "tool.exe"):
            (payload / name).write_bytes(b"MZ" + name.encode())
        (payload / "docs").mkdir()
        (payload / "docs" / "readme.txt").write_text("hi")
        (cls.work / "uninstall.ico").write_bytes(DESKTOP_ICON)
        (cls.work / "desktop.ico").write_bytes(DESKTOP_ICON)
        files = [
            {"source": str(payload / "app.exe"), "desktop_shortcut": True, "start_menu_shortcut": True,
             "label": "App", "arguments": "--file", "working_folder": "%InstallDir%\\docs"},
            {"source": str(payload / "starter.exe"), "kind": "startup", "label": "Starter"},
            {"source": str(payload / "tool.exe")},
            {"source": str(payload / "docs"), "destination": "docs"},
        ]
        cls.installer = write_product(
            cls.work, "product", files=files, shortcuts=SHORTCUTS, registry=REGISTRY, associations=ASSOCIATIONS,
            flags={"uninstaller_start_menu_shortcut": True, "log_start_menu_shortcut": True},
            extra_sections={"install": {"desktop_folder": "KH Folder",
                                        "desktop_icon": str(cls.work / "desktop.ico")},
                            "uninstall": {"icon": str(cls.work / "uninstall.ico")},
                            "shortcuts": {"pin_command": '"%InstallDir%\\app.exe" --pinned'}})

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def prepare(self, prefix):
        add_second_users(prefix)
        for key, values in OTHER.items():
            for _, data in values.items():
                set_default(prefix, key, data)
        # The user's own value in a key the product writes into, and another
        # product of the same maker: both outlive the removal.
        prefix.reg_add("HKCU\\Software\\KH Shell Demo", "Mine", "kept")
        prefix.reg_add("HKLM\\Software\\KH Maker\\Other Product", "Path", "C:\\Other", view=32)

    def install(self, prefix):
        run = installs.run_installer(prefix, installs.installer_in(prefix, self.installer))
        self.assertEqual(run.exit_code, 1, run.dump())
        self.assertEqual(run.messages(), [])
        log = prefix.read_text(UNINSTALL_DIR + "\\Install.LOG")
        self.assertIn("Installation Complete", log)
        return log

    def folders(self, prefix):
        user = f"C:\\users\\{prefix.user}"
        programs = user + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
        return user + "\\Desktop", programs, programs + "\\" + PRODUCT

    def check_links(self, prefix):
        desktop, programs, menu = self.folders(prefix)
        app = INSTALL_DIR + "\\app.exe"
        tool = (INSTALL_DIR + "\\tool.exe", "-x", INSTALL_DIR, UNINSTALL_DIR + "\\uninstall.ico", "maximised")
        expected = {
            # file record: desktop (inside the desktop folder) and start menu
            desktop + "\\KH Folder\\App.lnk": (app, "--file", INSTALL_DIR + "\\docs", app, "normal"),
            menu + "\\App.lnk": (app, "--file", INSTALL_DIR + "\\docs", app, "normal"),
            # file record of kind startup
            programs + "\\StartUp\\Starter.lnk": (INSTALL_DIR + "\\starter.exe", "", INSTALL_DIR,
                                                  INSTALL_DIR + "\\starter.exe", "normal"),
            # package entry: target from "~" arguments, missing working folder, relative icon
            menu + "\\Tools\\Tool Max.lnk": tool,
            INSTALL_DIR + "\\links\\Tools\\Tool Max.lnk": tool,
            # the sequence's own requests
            menu + f"\\Uninstall {PRODUCT}.lnk": (UNINSTALL_DIR + "\\Uninstall.exe", f'/u:"{PRODUCT}"',
                                                   INSTALL_DIR, UNINSTALL_DIR + "\\uninstall.ico", "normal"),
            menu + f"\\{PRODUCT} Installation Log.lnk": (UNINSTALL_DIR + "\\Install.LOG", "", INSTALL_DIR,
                                                           UNINSTALL_DIR + "\\Install.LOG", "normal"),
        }
        for path, (target, arguments, working, icon, show) in expected.items():
            with self.subTest(link=path):
                self.assertTrue(prefix.exists(path), path)
                link = read_link(prefix.read_file(path))
                name = path.rsplit("\\", 1)[1][:-len(".lnk")]
                self.assertEqual((link["target"].lower(), link["arguments"], link["working_folder"].lower(),
                                  link["icon"].lower(), link["icon_index"], link["show"], link["description"]),
                                 (target.lower(), arguments, working.lower(), icon.lower(), 0, show, name))
        folder = desktop + "\\KH Folder"
        ini = prefix.read_text(folder + "\\Desktop.ini", encoding="utf-16" if prefix.read_file(
            folder + "\\Desktop.ini")[:2] == b"\xff\xfe" else "cp1252")
        self.assertIn(f"IconFile={UNINSTALL_DIR}\\Desktop Icon.ico", ini)
        self.assertIn("IconIndex=0", ini)
        self.assertEqual(prefix.read_file(UNINSTALL_DIR + "\\Desktop Icon.ico"), DESKTOP_ICON)
        self.assertIn("system", prefix.attributes(folder))
        self.assertTrue({"hidden", "system"} <= prefix.attributes(folder + "\\Desktop.ini"))
        return expected

    def check_registry(self, prefix):
        values = prefix.registry("HKLM\\Software\\KH Shell Demo\\Values", view=32)
        self.assertEqual(values["HKEY_LOCAL_MACHINE\\Software\\KH Shell Demo\\Values"], {
            "Str": ("REG_SZ", INSTALL_DIR + "\\data"),
            "Exp": ("REG_EXPAND_SZ", "%InstallDir%\\data"),
            "Bin": ("REG_BINARY", b"\x0a\x0b\xff"),
            "Dw": ("REG_DWORD", 4096),
            "Qw": ("REG_QWORD", 5000000000),
            "Multi": ("REG_MULTI_SZ", ["one", INSTALL_DIR]),
        })
        # A 32-bit product writes into the 32-bit view only.
        if prefix.arch == "win64":
            self.assertIsNone(prefix.registry("HKLM\\Software\\KH Shell Demo", view=64))
        self.assertIsNotNone(prefix.registry("HKLM\\Software\\KH Maker\\" + PRODUCT, view=32))
        self.assertEqual(prefix.reg_value("HKCU\\Software\\KH Shell Demo Runtime", "Cache"),
                         ("REG_SZ", "made by the product"))
        for hive in ("HKCU", f"HKU\\{LOADED_SID}"):
            self.assertEqual(prefix.reg_value(hive + "\\Software\\KH Shell Demo", "Level"), ("REG_DWORD", 7), hive)
            self.assertIsNotNone(prefix.registry(hive + "\\Software\\KH Maker\\" + PRODUCT), hive)
        # The profile that is not logged on had its hive loaded only for the writes.
        self.assertIsNone(prefix.registry(f"HKU\\{UNLOADED_SID}"))

    def check_associations(self, prefix):
        def default(key):
            value = prefix.reg_value(key, "")
            return value[1] if value else None
        self.assertEqual(default("HKCR\\.khd"), "KH.Doc")
        self.assertEqual(default("HKCR\\KH.Doc"), "KH document")
        self.assertEqual(default("HKCR\\KH.Doc\\shell\\open\\command"), OUR_COMMAND)
        self.assertEqual(default("HKCR\\KH.Doc\\DefaultIcon"), INSTALL_DIR + "\\app.exe")
        # Replaced: the extension is ours, the previous class kept as backup.
        self.assertEqual(default("HKCR\\.kho"), "KH.Doc")
        self.assertEqual(prefix.reg_value("HKCR\\.kho", BACKUP), ("REG_SZ", "Other.Doc"))
        # Adopted: the extension stays with the other class, which opens with our command.
        self.assertEqual(default("HKCR\\.khx"), "Other.Doc")
        self.assertIsNone(prefix.registry("HKCR\\KH.Adopted"))
        self.assertEqual(default("HKCR\\Other.Doc\\shell\\open\\command"), OUR_COMMAND)
        self.assertEqual(prefix.reg_value("HKCR\\Other.Doc\\shell\\open\\command", BACKUP),
                         ("REG_SZ", "C:\\other\\other.exe %1"))
        self.assertEqual(default("HKCR\\Other.Doc\\shell\\open"), "Open with KH")
        self.assertEqual(default("HKCR\\Other.Doc"), "Other document")

    def test_install_and_round_trip(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                # The Wine server keeps the loaded second user's hive only
                # while it runs: no shutdown from here on.
                self.prepare(prefix)
                before = {key: prefix.registry(key, view) for key, view in ROUND_TRIP_KEYS}
                log = self.install(prefix)
                # The product's own value, written once it runs, for the uninstaller to take.
                prefix.reg_add("HKCU\\Software\\KH Shell Demo Runtime", "Cache", "made by the product")
                self.assertIn("Associated .khd with \"%InstallDir%\\app.exe\" \"%1\"", log)
                # The system may refuse the pin; that is logged, nothing more.
                self.assertRegex(log, r"Pin to taskbar\(C:\\KH Shell Demo\\app\.exe\): (OK|FAIL)\r\n")
                self.assertNotIn("FAILURE SUMMARY", log)
                self.assertFalse(prefix.exists(f"C:\\users\\{prefix.user}\\Temp\\{PRODUCT}.lnk"))
                links = self.check_links(prefix)
                self.check_registry(prefix)
                self.check_associations(prefix)

                uninstall(self, prefix)
                after = {key: prefix.registry(key, view) for key, view in ROUND_TRIP_KEYS}
                for key, _ in ROUND_TRIP_KEYS:
                    self.assertEqual(after[key], before[key], key)
                self.assertEqual(prefix.reg_value("HKLM\\Software\\KH Kept", "Kept", view=32), ("REG_SZ", "stays"))
                self.assertIsNone(prefix.registry("HKCU\\Software\\KH Shell Demo Runtime"))
                for path in links:
                    self.assertFalse(prefix.exists(path), path)
                desktop, programs, menu = self.folders(prefix)
                for folder in (desktop + "\\KH Folder", menu, INSTALL_DIR):
                    self.assertFalse(prefix.exists(folder), folder)
                # The user's own folders stay, even when nothing is left in them.
                for folder in (desktop, programs + "\\StartUp"):
                    self.assertTrue(prefix.exists(folder), folder)


class ShellBadInputTest(unittest.TestCase):
    """Names that would leave their folder, empty extensions and classes, and
    registry paths without a known root: refused or reported, nothing
    written outside its place."""

    def test_bad_input(self):
        installer = small_product(
            self, "bad",
            shortcuts=[{"target": "%InstallDir%\\app.exe", "name": "..\\..\\Escaped", "start_menu": True},
                       {"target": "%InstallDir%\\app.exe", "name": "C:\\Escaped", "desktop": True},
                       {"target": "%InstallDir%\\app.exe", "name": "Fine", "start_menu": True}],
            registry=[{"key": "\\HKXX\\Software\\KH Bad", "name": "v", "data": "x"},
                      {"key": "\\hkau\\Software\\KH Bad", "name": "v", "data": "x"}],
            raw_registry="\\HKCU\\Software\\KH Bad,only,three\n",
            associations=[{"extension": "", "class": "KH.Empty", "command": "x"},
                          {"extension": ".khn", "class": "", "command": "x"},
                          {"extension": ".khw", "class": "", "kind": "open-with", "icon": "app.exe",
                           "command": "x"}])
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                set_default(prefix, "HKCR\\.khw", "Some.Class")
                run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
                self.assertEqual(run.exit_code, 1, run.dump())
                prefix.shutdown()
                log = prefix.read_text(UNINSTALL_DIR + "\\Install.LOG")
                for text in ("Shortcut name refused, it leaves its folder: ..\\..\\Escaped",
                             "Shortcut name refused, it leaves its folder: C:\\Escaped",
                             "Failed to create registry key: \\HKXX\\Software\\KH Bad",
                             "Failed to create registry key: \\hkau\\Software\\KH Bad",
                             "Illegal registry entry: \\HKCU\\Software\\KH Bad,only,three",
                             'Association failed/key inaccessible:  ".khn".',
                             'Failed to associate file type:  ".khw".'):
                    self.assertIn(text, log)
                user = f"C:\\users\\{prefix.user}"
                programs = user + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
                self.assertTrue(prefix.exists(programs + f"\\{PRODUCT}\\Fine.lnk"))
                for path in (user + "\\AppData\\Roaming\\Microsoft\\Escaped.lnk", "C:\\Escaped.lnk",
                             user + "\\Desktop\\C"):
                    self.assertFalse(prefix.exists(path), path)
                self.assertIsNone(prefix.registry("HKCR\\.khn"))
                self.assertIsNone(prefix.registry("HKCR\\KH.Empty"))
                # An empty class never stands for the root of the classes.
                self.assertIsNone(prefix.registry("HKCR\\DefaultIcon"))
                self.assertIsNone(prefix.reg_value("HKCR\\shell\\open\\command", ""))
                self.assertIsNone(prefix.registry("HKCU\\Software\\KH Bad"))


class ShellReinstallTest(unittest.TestCase):
    """Installed twice, then removed: the second installation finds the keys
    of the first and must still take them away, and leave the backups of
    the other product's values as the first one took them."""

    def test_reinstall_then_uninstall(self):
        installer = small_product(self, "again", associations=ASSOCIATIONS)
        keys = [(k, v) for k, v in ROUND_TRIP_KEYS if k.startswith("HKCR")]
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                for key, values in OTHER.items():
                    set_default(prefix, key, values[""])
                before = {key: prefix.registry(key, view) for key, view in keys}
                for _ in range(2):
                    run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
                    self.assertEqual(run.exit_code, 1, run.dump())
                self.assertEqual(prefix.reg_value("HKCR\\.kho", BACKUP), ("REG_SZ", "Other.Doc"))
                uninstall(self, prefix)
                for key, view in keys:
                    self.assertEqual(prefix.registry(key, view), before[key], key)


class ShellSecondProductTest(unittest.TestCase):
    """A second product takes over an extension of the first: removing the
    first leaves the second's association and its keys alone, and removing
    the second then puts back what was there before either."""

    def test_extension_taken_over_by_a_later_product(self):
        other = "KH Shell Other"
        command = '"%InstallDir%\\app.exe" "%1"'
        first = small_product(self, "first", associations=[
            {"extension": ".kho", "class": "KH.Doc", "description": "KH document", "command": command}])
        # Its verb is not "open", so that it adds nothing to OpenWithProgids,
        # which the first product made and must take away.
        second = small_product(self, "second", product=other, install_dir="C:\\" + other, associations=[
            {"extension": ".kho", "class": "KH.Later", "description": "Later document", "verb": "edit",
             "command": command}])
        keys = [("HKCR\\.kho", None), ("HKCR\\KH.Doc", None), ("HKCR\\KH.Later", None), ("HKCR\\Other.Doc", None),
                ("HKLM\\Software\\KH Maker", 32)]
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                for key, values in OTHER.items():
                    set_default(prefix, key, values[""])
                before = {k: prefix.registry(*k) for k in keys}
                for installer in (first, second):
                    run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
                    self.assertEqual(run.exit_code, 1, run.dump())
                self.assertEqual(prefix.reg_value("HKCR\\.kho", ""), ("REG_SZ", "KH.Later"))

                uninstall(self, prefix)
                self.assertEqual(prefix.reg_value("HKCR\\.kho", ""), ("REG_SZ", "KH.Later"))
                self.assertIsNone(prefix.reg_value("HKCR\\.kho", BACKUP))
                self.assertEqual(prefix.reg_value("HKCR\\KH.Later\\shell\\edit\\command", ""),
                                 ("REG_SZ", '"C:\\KH Shell Other\\app.exe" "%1"'))
                self.assertIsNone(prefix.registry("HKCR\\KH.Doc"))
                self.assertIsNotNone(prefix.registry("HKLM\\Software\\KH Maker\\" + other, 32))

                uninstall(self, prefix, other)
                for k in keys:
                    self.assertEqual(prefix.registry(*k), before[k], k)


class ShellExistingExtensionTest(unittest.TestCase):
    """An extension key that was there without a class (only a content type)
    is given ours and gets back to what it was."""

    def test_extension_without_a_class_gets_back_to_what_it_was(self):
        installer = small_product(self, "classless", associations=[
            {"extension": ".khe", "class": "KH.Doc", "description": "KH document",
             "command": '"%InstallDir%\\app.exe" "%1"'}])
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                prefix.wine("reg", "add", "HKCR\\.khe", "/v", "Content Type", "/d", "text/x-kh", "/f")
                before = prefix.registry("HKCR\\.khe")
                run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
                self.assertEqual(run.exit_code, 1, run.dump())
                self.assertEqual(prefix.reg_value("HKCR\\.khe", ""), ("REG_SZ", "KH.Doc"))
                uninstall(self, prefix)
                self.assertEqual(prefix.registry("HKCR\\.khe"), before)
                self.assertIsNone(prefix.registry("HKCR\\KH.Doc"))


class ShellOlderUninstallDataTest(unittest.TestCase):
    """Uninstall.DAT of an installation that did not yet note which keys it
    created: its association still comes out."""

    def test_association_line_without_created_keys(self):
        installer = small_product(self, "old", associations=[ASSOCIATIONS[0]])
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
                self.assertEqual(run.exit_code, 1, run.dump())
                data_path = prefix.host_path(UNINSTALL_DIR + "\\Uninstall.DAT")
                data = data_path.read_bytes()
                self.assertIn(b".khd~!~KH.Doc~!~open~!~app.exe~!~+", data)
                data_path.write_bytes(re.sub(rb"(\.khd~!~KH\.Doc~!~open~!~app\.exe)~!~\+[a-z]*", rb"\1", data))
                self.assertIsNotNone(prefix.registry("HKCR\\KH.Doc"))
                uninstall(self, prefix)
                self.assertIsNone(prefix.registry("HKCR\\.khd"))
                self.assertIsNone(prefix.registry("HKCR\\KH.Doc"))


class ShellRemovableTargetTest(unittest.TestCase):
    """A product installed onto a removable drive gets its root shortcut and
    no taskbar pin; the same product on a fixed drive gets no root shortcut."""

    def test_root_shortcut(self):
        installer = small_product(
            self, "stick",
            extra_sections={"shortcuts": {"root_command": '"%InstallDir%\\app.exe" --from-stick',
                                          "root_name": "Start <product>",
                                          "pin_command": '"%InstallDir%\\app.exe"'}})
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                drive = prefix.host_path("C:\\").parent / "stick"
                drive.mkdir()
                (prefix.host_path("C:\\").parent / "dosdevices" / "r:").symlink_to(drive)
                prefix.reg_add("HKLM\\Software\\Wine\\Drives", "r:", "floppy")
                prefix.shutdown()  # the drive types are read when Wine starts
                run = prefix.run(installs.installer_in(prefix, installer), '/a /d:"R:\\KH Shell Demo"', timeout=120)
                self.assertEqual(run.exit_code, 1, run.dump())
                link = read_link(prefix.read_file("R:\\Start KH Shell Demo.lnk"))
                self.assertEqual((link["target"], link["arguments"], link["working_folder"], link["description"]),
                                 ("R:\\KH Shell Demo\\app.exe", "--from-stick", "R:\\KH Shell Demo",
                                  "Start KH Shell Demo"))
                log = prefix.read_text("R:\\KH Shell Demo\\uninstall\\Install.LOG")
                self.assertIn("Root Shortcut(Start <product>) >>> R:\\Start KH Shell Demo.lnk", log)
                self.assertNotIn("Pin to taskbar", log)
                uninstall(self, prefix)
                self.assertFalse(prefix.exists("R:\\Start KH Shell Demo.lnk"))

                run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
                self.assertEqual(run.exit_code, 1, run.dump())
                self.assertFalse(prefix.exists("C:\\Start KH Shell Demo.lnk"))
                self.assertIn("Pin to taskbar", prefix.read_text(UNINSTALL_DIR + "\\Install.LOG"))


@unittest.skipUnless("win64" in ARCHS, "the 64-bit view exists only in a 64-bit prefix")
class Shell64BitProductTest(unittest.TestCase):
    def test_entries_go_to_the_64_bit_view_and_come_out_again(self):
        installer = small_product(self, "p64", extra_sections={"product": {"bitness": "64-bit"}},
                                  registry=[{"key": "\\HKLM\\Software\\KH Shell Demo", "name": "V", "data": "64"}])
        with Prefix("win64") as prefix:
            run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
            self.assertEqual(run.exit_code, 1, run.dump())
            prefix.shutdown()
            self.assertEqual(prefix.reg_value("HKLM\\Software\\KH Shell Demo", "V", view=64), ("REG_SZ", "64"))
            self.assertIsNone(prefix.registry("HKLM\\Software\\KH Shell Demo", view=32))
            self.assertIsNotNone(prefix.registry("HKLM\\Software\\KH Maker\\" + PRODUCT, view=64))
            uninstall(self, prefix)
            self.assertIsNone(prefix.registry("HKLM\\Software\\KH Shell Demo", view=64))
            self.assertIsNone(prefix.registry("HKLM\\Software\\KH Maker", view=64))


if __name__ == "__main__":
    unittest.main()

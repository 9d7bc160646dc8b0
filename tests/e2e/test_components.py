"""Component registration end to end: two products that share a COM server
and a type library, one of them also carrying a driver package, a runtime
MSI, a control-panel applet, a font, a permanent shared file, firewall
exceptions, the search path and directory rights; both installed and
removed again in turn. And a COM server that crashes while it registers.

The components are built in the Windows tree (tests/components) from their
sources; the font comes from Debian's fonts-dejavu-core. The SharedDLLs and
Cpls keys, which every Windows has and a fresh Wine prefix lacks, are made
with the pristine prefixes (scripts/wine-env)."""

import re
import shutil
import tempfile
import time
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix, program, windows_build

FONT_SOURCE = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
FONT_LABEL = "DejaVu Sans (TrueType)"
BOLD_SOURCE = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
BOLD_LABEL = 'DejaVu Sans "Bold" (TrueType)'  # quotes survive the uninstall key's list
APPLET_LABEL = "Keelhold Test Applet"
SYSTEM = "C:\\windows\\system32"
COM_SERVER = SYSTEM + "\\com_server.dll"
TYPE_LIBRARY = SYSTEM + "\\type_library.tlb"
CLASS_KEY = "HKCR\\CLSID\\{3F6A1C20-8B4D-4E2A-9C71-5D0E2B7A4F13}"
TYPELIB_KEY = "HKCR\\TypeLib\\{5D8C2A41-7E3B-4F60-9B1A-3C2E4D5F6A70}"
MSI_PRODUCT_KEY = ("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                   "{8E2B4C61-1A3F-4D57-B9E0-6C7D8A9B0C12}")
SHARED_DLLS = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"
CPLS = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls"
FONTS_KEY = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
ENVIRONMENT = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment"
UNINSTALL_ROOT = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
FIREWALL_TEXT = "47001;Keelhold Port;3;0\n%InstallDir%\\tool.exe;Keelhold Tool;0;0\n47002;Kept Port;1;1\n"
VIEW = 32  # what the 32-bit installer sees


class Product:
    def __init__(self, name, files, **kwargs):
        self.name = name
        self.dir = "C:\\" + name
        self.files = files
        self.kwargs = kwargs

    def build(self, work):
        manifest = manifests.write_manifest(work / (self.name + ".toml"), None, product=self.name,
                                            default_dir=self.dir, files=self.files, **self.kwargs)
        self.installer = manifests.build(manifest, work / (self.name + ".exe"))

    def install(self, test, prefix):
        run = installs.run_installer(prefix, installs.installer_in(prefix, self.installer, self.name + ".exe"))
        test.assertEqual(run.exit_code, 1, run.dump())
        test.assertEqual(run.messages(), [], run.dump())
        return prefix.read_file(self.dir + "\\Install.LOG")

    def uninstall(self, test, prefix):
        command = prefix.reg_value(UNINSTALL_ROOT + self.name, "QuietUninstallString", view=VIEW)[1]
        exe, args = re.match(r'"([^"]+)"\s*(.*)', command).groups()
        run = prefix.run(exe, args, timeout=120, grace=30)
        test.assertEqual(run.exit_code, 0, run.dump())
        test.assertEqual(run.messages(), [], run.dump())
        test.assertIsNone(prefix.registry(UNINSTALL_ROOT + self.name, view=VIEW), "the uninstall key stayed")


def shared_count(prefix, path):
    value = prefix.reg_value(SHARED_DLLS, path, view=VIEW)
    return value[1] if value else None


def on_disk(prefix, path):
    """Where a path that the 32-bit installer names is: System32 and
    Program Files are the 32-bit folders in a 64-bit prefix."""
    if prefix.arch == "win64":
        path = path.replace(SYSTEM, "C:\\windows\\syswow64").replace("C:\\Program Files\\",
                                                                      "C:\\Program Files (x86)\\")
    return path


def search_path(prefix):
    """The system's "Path" value, whatever the case of its name (Wine's is
    "PATH")."""
    values = next(iter(prefix.registry(ENVIRONMENT).values()))
    return next(v for k, v in values.items() if k.lower() == "path")


def firewall_report(prefix, *queries):
    code, out = prefix.wine(str(program("firewall_probe.exe")), *queries, check=False)
    return out


class ComponentsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-components-"))
        components = windows_build() / "components"
        (cls.work / "tool.exe").write_bytes(b"a program the firewall lets through")
        (cls.work / "common.dat").write_bytes(b"shared and permanent")
        (cls.work / "damaged.tlb").write_bytes(b"not a type library")
        (cls.work / "damaged.msi").write_bytes(b"not an installer package")
        shared = [{"source": str(components / "com_server.dll"), "kind": "com"},
                  {"source": str(components / "type_library.tlb"), "kind": "typelib"}]
        cls.first = Product("Components One", shared + [
            {"source": str(components / "driver.inf"), "kind": "driver"},
            {"source": str(components / "runtime_package.msi"), "kind": "msi", "msi_remove": True, "ui_level": 2},
            {"source": str(components / "applet.cpl"), "kind": "applet", "label": APPLET_LABEL},
            {"source": str(FONT_SOURCE), "kind": "font", "label": FONT_LABEL},
            {"source": str(BOLD_SOURCE), "kind": "font", "label": BOLD_LABEL},
            {"source": str(cls.work / "common.dat"), "kind": "shared", "permanent": True},
            {"source": str(cls.work / "tool.exe")},
        ], flags={"add_to_search_path": True, "grant_directory_rights": True},
            sections={"install": {"firewall_text": FIREWALL_TEXT, "shared_folder": "Keelhold Shared"}})
        cls.second = Product("Components Two", shared)
        cls.faulty = Product("Faulty Components", [
            {"source": str(components / "faulting_server.dll"), "kind": "com"},
            {"source": str(components / "refusing_server.dll"), "kind": "com"},
            {"source": str(components / "com_server.dll"), "kind": "com"},
            {"source": str(cls.work / "damaged.tlb"), "kind": "typelib"},
            {"source": str(cls.work / "damaged.msi"), "kind": "msi"}])
        cls.damaged = Product("Damaged Firewall", [{"source": str(cls.work / "tool.exe")}],
                              sections={"install": {"firewall_text": "47003;Three fields;1\n"},
                                        "strings": {"13": "PACKAGE DAMAGED %d"}})
        for product in (cls.first, cls.second, cls.faulty, cls.damaged):
            product.build(cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def check_first_log(self, log):
        d = self.first.dir
        for line in [f'Granting rights to directory "{d}"...OK\r\n',
                     f'Installing MSI package "{d}\\runtime_package.msi"...OK\r\n',
                     f'Registering control panel applet "{APPLET_LABEL}"...OK\r\n',
                     f'Registering COM File "{COM_SERVER}"...OK\r\n',
                     f'Registering Type Library "{TYPE_LIBRARY}"...OK\r\n',
                     f'Installing driver "{d}\\driver.inf"...OK\r\nFinal driver location: ',
                     "Added firewall exception: TCP port 47001\r\nAdded firewall exception: UDP port 47001\r\n"
                     f"Added firewall exception: {d}\\tool.exe\r\nAdded firewall exception: TCP port 47002\r\n"]:
            self.assertIn(line.encode(), log)

    def test_two_products_then_their_removal(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                path_before = search_path(prefix)[1]
                # The user's own: an applet of another product in the same key, and a
                # file in the folder the first product installs into.
                prefix.reg_add(CPLS, "Other Applet", "C:\\Other\\other.cpl", view=VIEW)
                prefix.host_path(self.first.dir).mkdir()
                prefix.host_path(self.first.dir + "\\mine.txt").write_bytes(b"mine")
                cpls_before = prefix.registry(CPLS, view=VIEW)
                self.check_first_log(self.first.install(self, prefix))
                self.second.install(self, prefix)
                shared_file = prefix.reg_value(UNINSTALL_ROOT + self.first.name, "SharedFiles", view=VIEW)[1]
                permanent = re.search(r'"([^"]*common\.dat) "', shared_file).group(1)

                # Installed: counted once per product, registered, listed.
                self.assertEqual(shared_count(prefix, COM_SERVER), 2)
                self.assertEqual(shared_count(prefix, TYPE_LIBRARY), 2)
                self.assertEqual(shared_count(prefix, permanent), 1)
                self.assertIsNotNone(prefix.registry(CLASS_KEY, view=VIEW))
                self.assertIsNotNone(prefix.registry(TYPELIB_KEY, view=VIEW))
                msi_file = on_disk(prefix, "C:\\Program Files\\Keelhold Test Runtime\\runtime.txt")
                self.assertTrue(prefix.exists(msi_file))
                self.assertIsNotNone(prefix.registry(MSI_PRODUCT_KEY, view=VIEW))
                inf = prefix.read_text(self.first.dir + "\\Uninstall.DAT").split("[INF]\r\n")[1].split("\r\n")[0]
                self.assertTrue(prefix.exists(on_disk(prefix, inf)), inf)
                self.assertEqual(prefix.reg_value(CPLS, APPLET_LABEL, view=VIEW)[1],
                                 self.first.dir + "\\applet.cpl")
                self.assertEqual(prefix.reg_value(FONTS_KEY, FONT_LABEL, view=VIEW)[1], "DejaVuSans.ttf")
                self.assertEqual(prefix.read_file("C:\\windows\\Fonts\\DejaVuSans.ttf"), FONT_SOURCE.read_bytes())
                self.assertEqual(prefix.reg_value(FONTS_KEY, BOLD_LABEL, view=VIEW)[1], "DejaVuSans-Bold.ttf")
                path_type, path_value = search_path(prefix)
                self.assertEqual((path_type, path_value), ("REG_EXPAND_SZ", path_before + ";" + self.first.dir))
                data = prefix.read_text(self.first.dir + "\\Uninstall.DAT")
                self.assertIn("[Firewall]\r\n47001;Keelhold Port;3;0\r\n%InstallDir%\\tool.exe;Keelhold Tool;0;0\r\n",
                              data)
                self.assertNotIn("Kept Port", data)
                self.assertIn(f'[MSI]\r\n"{self.first.dir}\\runtime_package.msi",2\r\n', data)
                queries = (f"app:{self.first.dir}\\tool.exe", "port:47001:6", "port:47001:17", "port:47002:6")
                added = firewall_report(prefix, *queries)

                # The first removal: the shared server stays for the second.
                self.first.uninstall(self, prefix)
                self.assertEqual(shared_count(prefix, COM_SERVER), 1)
                self.assertEqual(shared_count(prefix, TYPE_LIBRARY), 1)
                self.assertTrue(prefix.exists(on_disk(prefix, COM_SERVER)))
                self.assertTrue(prefix.exists(on_disk(prefix, TYPE_LIBRARY)))
                self.assertIsNotNone(prefix.registry(CLASS_KEY, view=VIEW))
                self.assertIsNotNone(prefix.registry(TYPELIB_KEY, view=VIEW))
                # Permanent: the count reaches 0 and the file stays.
                self.assertEqual(shared_count(prefix, permanent), 0)
                self.assertTrue(prefix.exists(on_disk(prefix, permanent)))
                # Everything else of the first product is gone.
                self.assertFalse(prefix.exists(msi_file))
                self.assertIsNone(prefix.registry(MSI_PRODUCT_KEY, view=VIEW))
                self.assertFalse(prefix.exists(on_disk(prefix, inf)), inf)
                self.assertIsNone(prefix.reg_value(CPLS, APPLET_LABEL, view=VIEW))
                self.assertEqual(prefix.registry(CPLS, view=VIEW), cpls_before)
                self.assertEqual(prefix.listdir(self.first.dir), ["mine.txt"])
                self.assertIsNone(prefix.reg_value(FONTS_KEY, FONT_LABEL, view=VIEW))
                self.assertFalse(prefix.exists("C:\\windows\\Fonts\\DejaVuSans.ttf"))
                self.assertIsNone(prefix.reg_value(FONTS_KEY, BOLD_LABEL, view=VIEW))
                self.assertFalse(prefix.exists("C:\\windows\\Fonts\\DejaVuSans-Bold.ttf"))
                self.assertEqual(search_path(prefix), ("REG_EXPAND_SZ", path_before))
                self.check_firewall(added, firewall_report(prefix, *queries))

                # The last user gone: unregistered and deleted.
                self.second.uninstall(self, prefix)
                self.check_shared_components_gone(prefix)

    def check_shared_components_gone(self, prefix):
        self.assertEqual(shared_count(prefix, COM_SERVER), 0)
        self.assertEqual(shared_count(prefix, TYPE_LIBRARY), 0)
        self.assertFalse(prefix.exists(on_disk(prefix, COM_SERVER)))
        self.assertFalse(prefix.exists(on_disk(prefix, TYPE_LIBRARY)))
        self.assertIsNone(prefix.registry(CLASS_KEY, view=VIEW))
        self.assertIsNone(prefix.registry(TYPELIB_KEY, view=VIEW))

    def check_firewall(self, added, removed):
        """The probe's view after the installation and after the removal."""
        names = dict(re.findall(r"^(app .+?|port \d+ \d+) 0x\w+ ?(.*)$", added, re.M))
        if not any(names.values()):
            # Wine's firewall is a stub: it accepts every call, keeps nothing
            # and answers every query with an empty exception. What is left
            # to see here is that the probe reached it; the log lines and
            # records above show our calls and their results.
            self.assertEqual(len(names), 4, added)
            self.assertIn("ports 0", added)
            return
        self.assertEqual(names[f"app {self.first.dir}\\tool.exe"], "Keelhold Tool")
        self.assertEqual(names["port 47001 6"], "Keelhold Port")
        self.assertEqual(names["port 47001 17"], "Keelhold Port")
        self.assertEqual(names["port 47002 6"], "Kept Port")
        # Removed again, except the permanent one.
        gone = dict(re.findall(r"^(app .+?|port \d+ \d+) 0x(\w+)", removed, re.M))
        self.assertNotEqual(gone[f"app {self.first.dir}\\tool.exe"], "00000000")
        self.assertNotEqual(gone["port 47001 6"], "00000000")
        self.assertNotEqual(gone["port 47001 17"], "00000000")
        self.assertEqual(gone["port 47002 6"], "00000000")

    def test_reinstalls_hold_one_count_and_forget_nothing(self):
        """Installed twice, then as a version that no longer ships the type
        library nor the font: one count each, and the one removal takes all
        of them away."""
        com_server = {"source": str(windows_build() / "components" / "com_server.dll"), "kind": "com"}
        type_library = {"source": str(windows_build() / "components" / "type_library.tlb"), "kind": "typelib"}
        font = {"source": str(BOLD_SOURCE), "kind": "font", "label": BOLD_LABEL}
        earlier = Product(self.second.name, [com_server, type_library, font])
        later = Product(self.second.name, [com_server])
        for folder, product in (("earlier", earlier), ("later", later)):
            (self.work / folder).mkdir(exist_ok=True)
            product.build(self.work / folder)
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                for product in (earlier, earlier, later):
                    product.install(self, prefix)
                    self.assertEqual(shared_count(prefix, COM_SERVER), 1)
                    self.assertEqual(shared_count(prefix, TYPE_LIBRARY), 1)
                self.assertEqual(prefix.reg_value(UNINSTALL_ROOT + later.name, "ProductFonts", view=VIEW)[1],
                                 '"DejaVu Sans ""Bold"" (TrueType)" "DejaVuSans-Bold.ttf" ')
                listed = prefix.reg_value(UNINSTALL_ROOT + later.name, "SharedFiles", view=VIEW)[1]
                self.assertIn(TYPE_LIBRARY, listed)
                later.uninstall(self, prefix)
                self.check_shared_components_gone(prefix)
                self.assertIsNone(prefix.reg_value(FONTS_KEY, BOLD_LABEL, view=VIEW))
                self.assertFalse(prefix.exists("C:\\windows\\Fonts\\DejaVuSans-Bold.ttf"))

    def test_no_shared_counts_without_their_key(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                prefix.wine("reg", "delete", SHARED_DLLS, "/f", *(["/reg:32"] if arch == "win64" else []))
                log = self.second.install(self, prefix)
                self.assertIn(b"*** FAILURE SUMMARY ***\r\n"
                              b"Registry error: unable to increment shared file reference counts.\r\n", log)
                self.assertIsNone(prefix.reg_value(UNINSTALL_ROOT + self.second.name, "SharedFiles", view=VIEW))
                # Registered all the same: the counts are the uninstaller's
                # business, and it will leave the file.
                self.assertIsNotNone(prefix.registry(CLASS_KEY, view=VIEW))

    def test_firewall_line_without_four_fields_is_package_damage(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                exe = installs.installer_in(prefix, self.damaged.installer, "damaged.exe")
                run = installs.run_installer(prefix, exe)
                self.assertEqual(run.exit_code, 1, run.dump())
                self.assertEqual(run.messages(), ["PACKAGE DAMAGED 90"], run.dump())
                self.assertIsNone(prefix.registry(UNINSTALL_ROOT + self.damaged.name, view=VIEW))

    def test_components_that_crash_or_refuse(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                start = time.monotonic()
                log = self.faulty.install(self, prefix).decode("cp1252")
                self.assertLess(time.monotonic() - start, 90)
                # 1620 on Windows, 1627 under Wine: a package that cannot be opened.
                msi = re.search(f'Installing MSI package "{re.escape(self.faulty.dir)}\\\\damaged.msi"'
                                r'\.\.\.FAILED code 16\d\d: [^\r]+\r\n', log)
                self.assertIsNotNone(msi, log)
                self.assertRegex(log, f'Registering COM File "{re.escape(SYSTEM)}\\\\faulting_server.dll"'
                                      r'\.\.\.CRASHED!\r\n'
                                      f'Registering COM File "{re.escape(SYSTEM)}\\\\refusing_server.dll"'
                                      r'\.\.\.FAILED, code [1-9]\d*\r\n'
                                      f'Registering COM File "{re.escape(COM_SERVER)}"'
                                      r'\.\.\.OK\r\n'
                                      f'Registering Type Library "{re.escape(SYSTEM)}\\\\damaged.tlb"'
                                      r'\.\.\.FAILED\r\n.*\r\n')
                # Crashes and MSI failures make the run fail; the refusal
                # and the damaged type library are logged only.
                summary = log.split("*** FAILURE SUMMARY ***\r\n")[1]
                self.assertTrue(summary.startswith(msi.group(0)), summary)
                self.assertIn("\r\nCrashed while registering COM file faulting_server.dll\r\n", summary)
                self.assertNotIn("refusing", summary)
                self.assertNotIn("damaged.tlb", summary)
                # The installation went on to its end.
                self.assertIsNotNone(prefix.registry(UNINSTALL_ROOT + self.faulty.name, view=VIEW))
                self.assertIsNotNone(prefix.registry(CLASS_KEY, view=VIEW))
                # Its unregistration crashes too: the uninstaller goes on and
                # deletes the unused file.
                self.faulty.uninstall(self, prefix)
                self.assertFalse(prefix.exists(on_disk(prefix, SYSTEM + "\\faulting_server.dll")))
                self.assertIsNone(prefix.registry(CLASS_KEY, view=VIEW))


if __name__ == "__main__":
    unittest.main()

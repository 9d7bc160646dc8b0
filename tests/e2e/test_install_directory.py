"""Installation directories decided without a page: a directory named by a
registry value, the master product's directory ("<master>"), and the
refusals when either is missing."""

import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix

MASTER_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KhMaster"


def build(work, name, directory, **options):
    payload = work / name
    payload.mkdir()
    (payload / "a.txt").write_bytes(b"alpha")
    manifest = manifests.write_manifest(work / f"{name}.toml", payload, product="Dirs", default_dir=directory,
                                        **options)
    return manifests.build(manifest, work / f"{name}.exe")


class DirectoryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-dirs-"))
        errors = {"errors_in_automatic_mode": True}
        cls.from_registry = build(cls.work, "registry", "HKLM\\Software\\KhTest\\Target", flags=errors)
        cls.master = build(cls.work, "master", "<master>",
                           flags=dict(errors, master_product=True),
                           sections={"product": {"master_key": "KhMaster", "master_name": "Master Product"},
                                     "strings": {"12": "Install %s first."}})

    def run_in(self, prefix, installer):
        run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
        self.assertEqual(run.exit_code, 1, run.dump())
        self.assertFalse(run.timed_out)
        return run

    def test_directory_from_registry(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = self.run_in(prefix, self.from_registry)
                self.assertEqual(run.messages(),
                                 ['Failed to obtain installation directory from "HKLM\\Software\\KhTest\\Target"'])
                prefix.reg_add("HKLM\\Software\\KhTest", "Target", "C:\\Gone", view=32)
                run = self.run_in(prefix, self.from_registry)
                self.assertEqual(run.messages(), ['Installation directory "C:\\Gone" obtained from '
                                                  '"HKLM\\Software\\KhTest\\Target" does not exist.'])
                prefix.host_path("C:\\").joinpath("Chosen").mkdir()
                prefix.reg_add("HKLM\\Software\\KhTest", "Target", "C:\\Chosen", view=32)
                run = self.run_in(prefix, self.from_registry)
                self.assertEqual(run.messages(), [])
                self.assertEqual(prefix.read_file("C:\\Chosen\\a.txt"), b"alpha")
                # A folder outside code page 1252, missing and then there.
                prefix.reg_add("HKLM\\Software\\KhTest", "Target", "C:\\Gone \u0101", view=32)
                run = self.run_in(prefix, self.from_registry)
                self.assertEqual(run.messages(), ['Installation directory "C:\\Gone \u0101" obtained from '
                                                  '"HKLM\\Software\\KhTest\\Target" does not exist.'])
                prefix.host_path("C:\\").joinpath("Chosen \u0101").mkdir()
                prefix.reg_add("HKLM\\Software\\KhTest", "Target", "C:\\Chosen \u0101", view=32)
                run = self.run_in(prefix, self.from_registry)
                self.assertEqual(run.messages(), [])
                self.assertEqual(prefix.read_file("C:\\Chosen \u0101\\a.txt"), b"alpha")

    def test_master_directory(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = self.run_in(prefix, self.master)
                self.assertEqual(run.messages(), ["Install Master Product first."])
                prefix.reg_add(MASTER_KEY, "UninstallString", "C:\\Master\\Uninstall.exe", view=32)
                run = self.run_in(prefix, self.master)
                self.assertEqual(run.messages(), ["Install Master Product first."], "no InstallLocation")
                prefix.reg_add(MASTER_KEY, "InstallLocation", "C:\\Master", view=32)
                run = self.run_in(prefix, self.master)
                self.assertEqual(run.messages(), [])
                self.assertEqual(prefix.read_file("C:\\Master\\a.txt"), b"alpha")

    def test_master_directory_outside_code_page(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                prefix.reg_add(MASTER_KEY, "UninstallString", "C:\\Master \u0101\\Uninstall.exe", view=32)
                prefix.reg_add(MASTER_KEY, "InstallLocation", "C:\\Master \u0101", view=32)
                run = self.run_in(prefix, self.master)
                self.assertEqual(run.messages(), [])
                self.assertEqual(prefix.read_file("C:\\Master \u0101\\a.txt"), b"alpha")


if __name__ == "__main__":
    unittest.main()

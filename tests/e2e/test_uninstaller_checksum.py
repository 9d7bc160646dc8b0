"""The uninstaller an unsigned build installs is cut out of the installer's
own file (and, with uninstall.icon, given new icons): its PE checksum must fit
its own bytes, not the installer's. Both prefixes; the uninstaller then still
removes the product."""

import shutil
import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix, program
from test_uninstall import icon_file

PRODUCT = "Keelhold Checksum Demo"
INSTALL_DIR = "C:\\Keelhold Checksum Demo"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT


class UninstallerChecksumTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-pe-checksum-"))
        # A package larger than what the 32-bit icon adds to the uninstaller
        # over the runtime's own PNG images, so that "shorter than the
        # installer" still says the package was cut off.
        cls.files = installs.make_tree(cls.work / "payload", 60, seed=5, depth=1)
        (cls.work / "uninstall.ico").write_bytes(icon_file([16, 32]))
        cls.installers = {}
        for case, sections in (("runtime icon", {}), ("own icon", {"uninstall": {"icon": "uninstall.ico"}})):
            manifest = manifests.write_manifest(cls.work / f"{len(cls.installers)}.toml", cls.work / "payload",
                                                product=PRODUCT, default_dir=INSTALL_DIR, sections=sections)
            cls.installers[case] = manifests.build(manifest, cls.work / f"setup-{len(cls.installers)}.exe")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_installed_uninstaller_checksum_fits_its_bytes(self):
        runtime_stored, _ = installs.pe_checksum_field(program("keelhold-setup.exe").read_bytes())
        self.assertNotEqual(runtime_stored, 0, "the runtime is linked with a checksum")
        for arch in ARCHS:
            for case, installer in self.installers.items():
                with self.subTest(arch=arch, case=case), Prefix(arch) as prefix:
                    stored, computed = installs.pe_checksum_field(installer.read_bytes())
                    self.assertEqual(stored, computed, "the installer's own checksum")
                    run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
                    self.assertEqual(run.exit_code, 1, run.dump())
                    uninstaller = prefix.read_file(INSTALL_DIR + "\\Uninstall.exe")
                    self.assertLess(len(uninstaller), len(installer.read_bytes()), "the package was cut off")
                    stored, computed = installs.pe_checksum_field(uninstaller)
                    self.assertEqual(stored, computed)
                    quiet = prefix.reg_value(KEY, "QuietUninstallString", view=32)[1]
                    end = quiet.index('"', 1)
                    removal = prefix.run(quiet[1:end], quiet[end + 1:].strip(), timeout=90, grace=30)
                    self.assertEqual(removal.exit_code, 0, removal.dump())
                    for rel in self.files:
                        self.assertFalse(prefix.exists(INSTALL_DIR + "\\" + rel.replace("/", "\\")), rel)


if __name__ == "__main__":
    unittest.main()

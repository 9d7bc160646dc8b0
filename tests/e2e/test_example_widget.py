"""examples/widget, the fuller example product, built as a publisher builds
it and installed in automatic mode: its files, the start-menu and desktop
shortcuts, the registry entry, the file association and the batch's file are
there (automatic mode still asks for the password), and the uninstallation through its QuietUninstallString takes them
away again."""

import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, REPO, Prefix, on
from shell_link import read_link

PRODUCT = "Contoso Widget"
INSTALL_DIR = "C:\\Program Files\\Contoso\\Widget"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT


@unittest.skipUnless("win32" in ARCHS, "one prefix shows the example")
class ExampleWidgetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-widget-"))
        cls.installer = cls.work / "widget-setup.exe"
        proc = subprocess.run([str(manifests.builder()), "build", str(REPO / "examples" / "widget" / "widget.toml"),
                               "-o", str(cls.installer)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        assert proc.returncode == 0, proc.stdout.decode(errors="replace")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_install_and_uninstall(self):
        with Prefix("win32") as prefix:
            password = [on(has_id=1019, times=1).type(1019, "widget").click(1001)]
            run = installs.run_installer(prefix, installs.installer_in(prefix, self.installer), plan=password)
            self.assertEqual(run.exit_code, 1, run.dump())
            self.assertEqual(run.messages(), [])
            programs = f"C:\\users\\{prefix.user}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
            made = [INSTALL_DIR + "\\readme.txt", INSTALL_DIR + "\\docs\\getting-started.txt",
                    INSTALL_DIR + "\\installed.txt", programs + "\\" + PRODUCT + "\\" + PRODUCT + ".lnk",
                    f"C:\\users\\{prefix.user}\\Desktop\\{PRODUCT}.lnk"]
            for path in made:
                self.assertTrue(prefix.exists(path), path)
            self.assertIn(b"Contoso Widget 2.4.1 installed", prefix.read_file(INSTALL_DIR + "\\installed.txt"))
            # The folder's one program gets the start-menu shortcut, made once and listed once for removal.
            start_menu_link = programs + "\\" + PRODUCT + "\\" + PRODUCT + ".lnk"
            self.assertTrue(read_link(prefix.read_file(start_menu_link))["target"].lower().endswith("\\widget.cmd"))
            data = prefix.read_file(INSTALL_DIR + "\\uninstall\\Uninstall.DAT").decode("utf-8", "replace")
            self.assertEqual(data.lower().count((PRODUCT + "\\" + PRODUCT + ".lnk").lower()), 1, data)
            self.assertEqual(prefix.reg_value("HKLM\\Software\\Contoso\\Widget", "InstallDir", view=32),
                             ("REG_SZ", INSTALL_DIR))
            self.assertEqual(prefix.reg_value("HKCR\\.widget", "")[1], "Contoso.Widget")
            self.assertIn("Installation Complete", prefix.read_text(INSTALL_DIR + "\\uninstall\\Install.LOG"))

            quiet = prefix.reg_value(KEY, "QuietUninstallString", view=32)[1]
            end = quiet.index('"', 1)
            removal = prefix.run(quiet[1:end], quiet[end + 1:].strip(), timeout=90, grace=30)
            self.assertEqual(removal.exit_code, 0, removal.dump())
            for path in made:
                self.assertFalse(prefix.exists(path), path)
            self.assertIsNone(prefix.registry("HKCR\\.widget"))
            self.assertIsNone(prefix.registry(KEY, view=32))


if __name__ == "__main__":
    unittest.main()

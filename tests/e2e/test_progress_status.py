"""The progress window's status line is painted at most once a frame, with a
timer for the last text; a text set right before a call that blocks the
thread (here an MSI package, installed without its own window, whose custom
action takes about two seconds) must be on screen during that call, not only
after it."""

import shutil
import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix, windows_build

INSTALL_DIR = "C:\\Status Line"
STATUS = "Registering component <file>"


class StatusBeforeBlockingCallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-status-"))
        (cls.work / "first.txt").write_bytes(b"written just before the package")
        msi = windows_build() / "components" / "slow_package.msi"
        manifest = manifests.write_manifest(
            cls.work / "status.toml", None, product="Status Line", default_dir=INSTALL_DIR, progress_window=True,
            files=[{"source": str(cls.work / "first.txt")},
                   {"source": str(msi), "kind": "msi", "ui_level": 2}],
            sections={"strings": {"77": STATUS}})
        cls.installer = manifests.build(manifest, cls.work / "status.exe")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_component_status_is_shown_while_its_package_installs(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = installs.run_installer(prefix, installs.installer_in(prefix, self.installer))
                self.assertEqual(run.exit_code, 1, run.dump())
                log = prefix.read_file(INSTALL_DIR + "\\Install.LOG")
                self.assertIn(b"slow_package.msi\"...OK", log)
                # The driver reads a static text without a message, so it sees
                # the line while the installer is blocked in the package.
                expected = STATUS.replace("<file>", INSTALL_DIR + "\\slow_package.msi")
                shown = {c["text"] for w in run.windows() for c in w.get("controls", []) if c["id"] == 1011}
                self.assertIn(expected, shown, run.dump())


if __name__ == "__main__":
    unittest.main()

"""A fault on a thread other than the one that installs: a COM server that
regsvr32 cannot register starts a thread in the installer that faults a
moment after its in-process registration. The main thread goes on to the end
of the run; the process must still end with the crash report (its dialog,
the exception's exit code, Install.LOG's crash block), not as a complete
run, and what was installed is removed by its uninstaller."""

import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix, on, windows_build

PRODUCT = "KH Thread Crash"
INSTALL_DIR = "C:\\KH Thread Crash"
UNINSTALL_DIR = INSTALL_DIR + "\\uninstall"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
ACCESS_VIOLATION = 0xC0000005
EXIT = 2701


class CrashOnAnotherThread(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-thread-crash-"))
        (cls.work / "app.txt").write_text("app\n")
        server = windows_build() / "components" / "thread_faulting_server.dll"
        manifest = manifests.write_manifest(
            cls.work / "thread.toml", None, product=PRODUCT, default_dir=INSTALL_DIR,
            uninstall_subfolder="uninstall",
            files=[{"source": str(cls.work / "app.txt")},
                   {"source": str(server), "kind": "com"}])
        cls.installer = manifests.build(manifest, cls.work / "thread.exe")

    def test_the_run_ends_with_the_report(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                exe = installs.installer_in(prefix, self.installer)
                run = prefix.run(exe, "/a", plan=[on(title="Illegal Operation").click(EXIT)], timeout=120)
                self.assertFalse(run.timed_out, run.dump())
                self.assertEqual(run.exit_code, ACCESS_VIOLATION, run.dump())
                self.assertIn("Illegal Operation", run.titles())
                log = prefix.read_text(UNINSTALL_DIR + "\\Install.LOG")
                self.assertIn("INSTALLER CRASHED!", log.split("*" * 46)[-1], log[-600:])
                # The run was registered before the report ended it: its uninstaller takes it all.
                command = prefix.reg_value(KEY, "QuietUninstallString", view=32)
                self.assertIsNotNone(command, run.dump())
                program_path, args = command[1][1:].split('"', 1)
                removal = prefix.run(program_path, args.strip(), timeout=90, grace=30)
                self.assertEqual(removal.exit_code, 0, removal.dump())
                self.assertFalse(prefix.exists(INSTALL_DIR), "the installation folder stayed")
                self.assertIsNone(prefix.registry(KEY, view=32))


if __name__ == "__main__":
    unittest.main()

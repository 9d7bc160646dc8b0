"""Refusals before anything is installed: the product's bitness against the
system's, excluded systems, and a second installer while one holds the
single-instance mutex. Each ends with exit code 1, nothing installed and no
Install.LOG."""

import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix

INSTALL_DIR = "C:\\Refused"
# Written by the first installer's batch, which runs while it holds the mutex.
RUNNING_MARK = "C:\\kh-first-running.txt"


def build(work, name, **options):
    payload = work / name
    payload.mkdir()
    (payload / "a.txt").write_bytes(b"alpha")
    manifest = manifests.write_manifest(work / f"{name}.toml", payload, product="Refused",
                                        default_dir=INSTALL_DIR, **options)
    return manifests.build(manifest, work / f"{name}.exe")


class RefusalTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-refusals-"))
        errors = {"errors_in_automatic_mode": True}
        cls.only64 = build(cls.work, "only64", sections={"product": {"bitness": "64-bit"}})
        cls.only32 = build(cls.work, "only32", sections={"product": {"bitness": "32-bit"}})
        cls.excluded = build(cls.work, "excluded", flags=errors,
                             sections={"install": {"excluded_systems": 0xFFFFFFFF},
                                       "strings": {"61": "Not on %s."}})
        cls.single = build(cls.work, "single", flags=dict(errors, single_instance=True),
                           sections={"strings": {"91": "Another installer is running."},
                                     "batches": {"pre_install": f"echo running> {RUNNING_MARK}\nping -n 20 127.0.0.1 > nul"}})

    def assert_nothing_installed(self, prefix, run):
        self.assertEqual(run.exit_code, 1, run.dump())
        self.assertFalse(run.timed_out)
        self.assertFalse(prefix.exists(INSTALL_DIR + "\\a.txt"))
        self.assertFalse(prefix.exists(INSTALL_DIR + "\\Install.LOG"))

    def test_bitness(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                refused = self.only64 if arch == "win32" else self.only32
                run = installs.run_installer(prefix, installs.installer_in(prefix, refused))
                self.assert_nothing_installed(prefix, run)
                self.assertEqual(run.messages(), [], "automatic mode refuses without a message")

    def test_excluded_system(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = installs.run_installer(prefix, installs.installer_in(prefix, self.excluded))
                self.assert_nothing_installed(prefix, run)
                messages = run.messages()
                self.assertEqual(len(messages), 1, run.dump())
                self.assertRegex(messages[0], r"^Not on Windows .+\.$")

    def test_second_installer_while_one_runs(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                first_exe = installs.installer_in(prefix, self.single, "first.exe")
                second_exe = installs.installer_in(prefix, self.single, "second.exe")
                first = subprocess.Popen(["wine", first_exe, "/a"], env=prefix.env, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    # The first one holds the mutex from before its batch runs; its
                    # batch then marks that it is running and waits.
                    deadline = time.monotonic() + 60
                    while not prefix.exists(RUNNING_MARK):
                        self.assertLess(time.monotonic(), deadline, "the first installer never ran its batch")
                        time.sleep(0.2)
                    run = installs.run_installer(prefix, second_exe)
                    self.assertEqual(run.exit_code, 1, run.dump())
                    self.assertEqual(run.messages(), ["Another installer is running."], run.dump())
                    self.assertEqual(first.wait(timeout=60), 1)
                    self.assertEqual(prefix.read_file(INSTALL_DIR + "\\a.txt"), b"alpha")
                finally:
                    first.kill()
                    first.wait(timeout=30)


if __name__ == "__main__":
    unittest.main()

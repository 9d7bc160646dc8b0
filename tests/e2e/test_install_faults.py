"""Destinations that cannot be written, and a damaged file record: each gives
its failure entry (or the corrupt-package report), a failed run and no crash.

The read-only folder and the full drive need root (chattr, mount); without it
those cases are skipped and say why."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix, program

INSTALL_DIR = "C:\\Faults"


def failure_summary(log):
    marker = b"*** FAILURE SUMMARY ***\r\n"
    assert marker in log, log[-500:]
    return log.split(marker, 1)[1]


class Package:
    """A built installer with its files, for one scenario."""

    def __init__(self, work, name, files, **options):
        self.payload = work / name
        self.payload.mkdir(parents=True)
        for rel, data in files.items():
            (self.payload / rel).parent.mkdir(parents=True, exist_ok=True)
            (self.payload / rel).write_bytes(data)
        manifest = manifests.write_manifest(work / f"{name}.toml", self.payload, product="Faults",
                                            default_dir=options.pop("default_dir", INSTALL_DIR), **options)
        self.installer = manifests.build(manifest, work / f"{name}.exe")

    def string(self, number):
        return installs.ansi(installs.language_string(number))


class InstallFaultsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-faults-"))
        cls.small = Package(cls.work, "small", {"a.txt": b"alpha", "locked.txt": b"new", "sub/b.txt": b"beta"})

    def run_failing(self, prefix, package, expected_entries):
        exe = installs.installer_in(prefix, package.installer)
        run = installs.run_installer(prefix, exe)
        self.assertEqual(run.exit_code, 1, run.dump())
        self.assertFalse(run.timed_out)
        self.assertEqual(run.messages(), [], "automatic mode shows no message")
        log = prefix.read_file(INSTALL_DIR + "\\Install.LOG")
        summary = failure_summary(log)
        for entry in expected_entries:
            self.assertIn(entry, summary)
        return summary

    def test_file_held_open_by_another_process(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                target = INSTALL_DIR + "\\locked.txt"
                host = prefix.host_path(INSTALL_DIR)
                host.mkdir(parents=True, exist_ok=True)
                holder = subprocess.Popen(["wine", str(program("file_holder.exe")), target, "kh-unused", "60000"],
                                          env=prefix.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
                try:
                    deadline = time.monotonic() + 30
                    while not prefix.host_path(target).exists() and time.monotonic() < deadline:
                        time.sleep(0.1)
                    time.sleep(0.5)
                    entry = b"\r\n" + self.small.string(31) + b" " + installs.ansi(target) + b"\r\n"
                    summary = self.run_failing(prefix, self.small, [entry])
                    self.assertNotIn(b"registered for replacement", summary)
                    self.assertEqual(prefix.read_file(INSTALL_DIR + "\\a.txt"), b"alpha")
                    self.assertEqual(prefix.read_file(INSTALL_DIR + "\\sub\\b.txt"), b"beta")
                finally:
                    holder.kill()
                    holder.wait(timeout=30)
                    prefix.shutdown()

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("chattr"), "needs root and chattr")
    def test_read_only_folder(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                sub = prefix.host_path(INSTALL_DIR + "\\sub")
                sub.mkdir(parents=True)
                if subprocess.run(["chattr", "+i", str(sub)], capture_output=True).returncode != 0:
                    self.skipTest("the file system has no immutable attribute")
                try:
                    entry = self.small.string(31) + b" " + installs.ansi(INSTALL_DIR + "\\sub\\b.txt") + b"\r\n"
                    self.run_failing(prefix, self.small, [entry])
                    self.assertEqual(prefix.read_file(INSTALL_DIR + "\\a.txt"), b"alpha")
                finally:
                    subprocess.run(["chattr", "-i", str(sub)])

    @unittest.skipUnless(installs.can_mount(), "needs root to mount a small tmpfs")
    def test_full_drive(self):
        big = Package(self.work, "big", {"fits.bin": os.urandom(64 * 1024), "huge.bin": os.urandom(3 * 1024 * 1024)},
                      default_dir="Q:\\Faults", sections={"package": {"compression": False}})
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                with installs.small_drive(prefix) as mount:
                    exe = installs.installer_in(prefix, big.installer)
                    run = installs.run_installer(prefix, exe)
                    self.assertEqual(run.exit_code, 1, run.dump())
                    self.assertFalse(run.timed_out)
                    log = (mount / "Faults" / "Install.LOG").read_bytes()
                    entry = big.string(31) + b" Q:\\Faults\\huge.bin\r\n"
                    self.assertIn(entry, failure_summary(log))
                    self.assertEqual((mount / "Faults" / "fits.bin").stat().st_size, 64 * 1024)


class DamagedRecordTest(unittest.TestCase):
    """A record in the middle of the data area whose content checksum is wrong
    (data-area and chunk checksums patched to match, so the damage is met
    only when that record is read): the corrupt-package report with code 100,
    the files before it installed, no running log left behind."""

    def test_damaged_record(self):
        work = Path(tempfile.mkdtemp(prefix="kh-damaged-"))
        files = {f"f{i:02d}.txt": f"content of file number {i:02d}\n".encode() * 50 for i in range(9)}
        package = Package(work, "damaged", files, sections={"package": {"compression": False}})
        damaged = work / "damaged-patched.exe"
        data = bytearray(package.installer.read_bytes())
        marker = b"content of file number 04"
        installs.patch_data_area(data, marker, bytes([marker[0] ^ 0x20]) + marker[1:])
        damaged.write_bytes(data)
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                exe = installs.installer_in(prefix, damaged)
                temp_before = installs.temp_files(prefix)
                run = installs.run_installer(prefix, exe)
                self.assertEqual(run.exit_code, 1, run.dump())
                messages = run.messages()
                self.assertEqual(len(messages), 1, run.dump())
                self.assertIn("Error code: 100", messages[0])
                self.assertEqual(prefix.read_file(INSTALL_DIR + "\\f03.txt"), files["f03.txt"])
                self.assertFalse(prefix.exists(INSTALL_DIR + "\\f04.txt"))
                self.assertFalse(prefix.exists(INSTALL_DIR + "\\Install.LOG"))
                self.assertEqual(installs.temp_files(prefix) - temp_before, set())

    def test_damaged_large_record_leaves_the_file_it_replaces(self):
        """A record too large to decode whole is checked only at its end: the
        file it was to replace (the user's own, here) stays as it was, and no
        half-written file is left beside it."""
        work = Path(tempfile.mkdtemp(prefix="kh-damaged-large-"))
        tail = b"last bytes of the large record"
        files = {"large.bin": bytes(range(256)) * (5 * 4096) + tail}
        package = Package(work, "large", files, sections={"package": {"compression": False}})
        damaged = work / "large-patched.exe"
        data = bytearray(package.installer.read_bytes())
        installs.patch_data_area(data, tail, tail[:-1] + b"S")
        damaged.write_bytes(data)
        users = b"the user's own data, kept\r\n" * 10
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                folder = prefix.host_path(INSTALL_DIR)
                folder.mkdir(parents=True)
                (folder / "large.bin").write_bytes(users)
                run = installs.run_installer(prefix, installs.installer_in(prefix, damaged))
                self.assertEqual(run.exit_code, 1, run.dump())
                messages = run.messages()
                self.assertEqual(len(messages), 1, run.dump())
                self.assertIn("Error code: 100", messages[0])
                self.assertEqual(sorted(p.name for p in folder.iterdir()), ["large.bin"])
                self.assertEqual((folder / "large.bin").read_bytes(), users)


if __name__ == "__main__":
    unittest.main()

"""A product of a few hundred files in nested folders, installed in automatic
mode in both prefixes: contents, time stamps, attributes, Install.LOG byte for
byte (the date aside), a second run appending its block, exit code 1."""

import os
import random
import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix

INSTALL_DIR = "C:\\Keelhold Demo"
FILE_COUNT = 300


class InstallProductTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-product-"))
        payload = cls.work / "payload"
        cls.files = installs.make_tree(payload, FILE_COUNT)
        flagged = cls.work / "flagged"
        flagged.mkdir()
        for name in ("readonly.txt", "hidden.txt"):
            (flagged / name).write_bytes(name.encode())
            os.utime(flagged / name, (1_700_000_000, 1_700_000_000))
        # Longer than a chunk's output, so the reader hands it out in pieces.
        cls.large = random.Random(11).randbytes(3_000_000) + b"keelhold " * 400_000
        (flagged / "large.bin").write_bytes(cls.large)
        manifest = manifests.write_manifest(
            cls.work / "product.toml", None, product="Keelhold Demo", version="2.5.1",
            default_dir=INSTALL_DIR, uninstall_subfolder="uninstall",
            flags={"log_file_lines": True},
            files=[{"source": str(payload)},
                   {"source": str(flagged / "readonly.txt"), "attributes": ["readonly", "archive"]},
                   {"source": str(flagged / "hidden.txt"), "attributes": ["hidden"]},
                   {"source": str(flagged / "large.bin")}])
        cls.installer = manifests.build(manifest, cls.work / "setup.exe")

    def expected_body(self):
        # Package order: each [[files]] entry's files sorted by relative path.
        lines = b""
        for rel in sorted(self.files) + ["readonly.txt", "hidden.txt", "large.bin"]:
            dest = INSTALL_DIR + "\\" + rel.replace("/", "\\")
            lines += installs.ansi(rel.rsplit("/", 1)[-1] + " >>> " + dest) + b"\r\n"
        return lines

    def check_tree(self, prefix):
        for rel, data in self.files.items():
            win = INSTALL_DIR + "\\" + rel.replace("/", "\\")
            host = prefix.host_path(win)
            self.assertEqual(host.read_bytes(), data, rel)
            source = self.work / "payload" / rel
            self.assertEqual(int(host.stat().st_mtime), int(source.stat().st_mtime), rel)
        self.assertIn("readonly", prefix.attributes(INSTALL_DIR + "\\readonly.txt"))
        self.assertIn("hidden", prefix.attributes(INSTALL_DIR + "\\hidden.txt"))
        self.assertNotIn("hidden", prefix.attributes(INSTALL_DIR + "\\readonly.txt"))
        self.assertTrue(prefix.read_file(INSTALL_DIR + "\\large.bin") == self.large, "large.bin differs")

    def test_install_twice(self):
        success = installs.ansi(installs.language_string(43)) + b"\r\n"
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                exe = installs.installer_in(prefix, self.installer)
                temp_before = installs.temp_files(prefix)
                first = installs.run_installer(prefix, exe)
                self.assertEqual(first.exit_code, 1, first.dump())
                self.assertFalse(first.timed_out)
                self.assertEqual(first.messages(), [])
                self.check_tree(prefix)
                self.assertEqual(installs.temp_files(prefix) - temp_before, set(), "running log left behind")

                log_path = INSTALL_DIR + "\\uninstall\\Install.LOG"
                log = prefix.read_file(log_path)
                block = installs.expected_block("Keelhold Demo", INSTALL_DIR, "2.5.1", self.expected_body(),
                                                success, installs.os_line_of(log))
                self.assertEqual(installs.mask_dates(log), block)

                second = installs.run_installer(prefix, exe)
                self.assertEqual(second.exit_code, 1, second.dump())
                log2 = prefix.read_file(log_path)
                self.assertTrue(log2.startswith(log), "the first block changed")
                appended = log2[len(log):]
                self.assertTrue(appended.startswith(installs.SEPARATOR), appended[:80])
                # The earlier installation is found: a reinstallation over its version.
                again = installs.expected_block("Keelhold Demo", INSTALL_DIR, "2.5.1", self.expected_body(), success,
                                                installs.os_line_of(log), reinstall=True, old_version="2.5.1")
                self.assertEqual(installs.mask_dates(appended[len(installs.SEPARATOR):]), again)


if __name__ == "__main__":
    unittest.main()

"""The release builder's progress line: on a terminal it shows files, bytes,
rate and time left and is wiped before the closing line; piped or with
--quiet nothing but the closing line (or nothing at all) is written."""

import os
import pty
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import release_build


class ProgressTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-progress-"))
        app = cls.work / "app"
        app.mkdir()
        for i in range(40):
            (app / f"f{i}.bin").write_bytes(os.urandom(1 << 20))
        (cls.work / "p.toml").write_text('[product]\nname = "P"\n[[files]]\nsource = "app"\n')
        cls.builder = release_build() / "bin" / "keelhold-build"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def build(self, *extra, terminal=False):
        args = [str(self.builder), "build", str(self.work / "p.toml"), "-o", str(self.work / "p.exe"), *extra]
        if not terminal:
            proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
            return proc.returncode, proc.stdout.decode(), proc.stderr.decode()
        master, slave = pty.openpty()
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        err = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the terminal closed with the builder
                break
            if not chunk:
                break
            err += chunk
        os.close(master)
        out = proc.stdout.read().decode()
        proc.stdout.close()
        return proc.wait(timeout=120), out, err.decode()

    def test_terminal_pipe_and_quiet(self):
        code, out, err = self.build(terminal=True)
        self.assertEqual(code, 0, err)
        self.assertRegex(err, r"\r40/40 files, 40\.0/40\.0 MiB, [0-9.]+ MiB/s")
        self.assertTrue(err.endswith("\r"), repr(err[-80:]))  # wiped again
        self.assertRegex(out, r"^\S*p\.exe: 40 files, 41943040 bytes of content, .* s\n$")

        code, out, err = self.build()
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out.count("\n"), 1)

        code, out, err = self.build("--quiet", terminal=True)
        self.assertEqual((code, out, err), (0, "", ""))


if __name__ == "__main__":
    unittest.main()

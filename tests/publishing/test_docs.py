"""The publisher's documents, run as written: every `sh` block of
docs/quickstart.md and then docs/deployment.md in one shell (from the clone,
with a scratch home whose Wine prefix is a fresh copy), and every line of the
`bat` block of docs/command-line.md under Wine with the raw command line a
Windows shell passes. A command that no longer works fails here."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import REPO, Prefix, copy_prefix, release_build, wine_dir, wine_env

DOCS = REPO / "docs"


def blocks(path, language):
    """The fenced code blocks of one language, in order."""
    return re.findall(rf"^```{language}\n(.*?)^```", path.read_text(), re.S | re.M)


class PublisherDocsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Path(tempfile.mkdtemp(prefix="kh-docs-"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.home, ignore_errors=True)

    def run_shell_blocks(self):
        # As a user types them: a failing command stops the run, a pipe is judged by its end.
        script = "set -eu\n" + "".join(block for doc in ("quickstart.md", "deployment.md")
                                        for block in blocks(DOCS / doc, "sh"))
        # The user's default prefix, a fresh copy; its Wine server ends by itself,
        # as `wineserver -w` in the documents expects.
        pristine = wine_dir() / "pristine-win32"
        if not (pristine / ".kh-ready").exists():
            subprocess.run([str(REPO / "scripts" / "wine-env"), "prepare"], check=True)
        copy_prefix(pristine, self.home / ".wine")
        env = wine_env(self.home / ".wine")
        env["HOME"] = str(self.home)
        env.pop("WINEPREFIX")
        # The documents install the release tree's builder; the path they name must be it.
        self.assertEqual(release_build().resolve(), (REPO / "build" / "release").resolve())
        # Into a file: Wine's services, started by the commands, outlive the shell
        # and would hold a pipe open.
        log = self.home / "commands.log"
        with open(log, "w") as out:
            code = subprocess.run(["bash", "-c", script], cwd=REPO, env=env, stdout=out, stderr=subprocess.STDOUT,
                                  timeout=600).returncode
        return code, log.read_text(errors="replace")

    def test_quickstart_and_deployment_then_the_command_line(self):
        try:
            code, out = self.run_shell_blocks()
        finally:
            subprocess.run(["wineserver", "-k"], env=wine_env(self.home / ".wine"), stderr=subprocess.DEVNULL)
        self.assertEqual(code, 0, out)
        self.assertIn("usage: keelhold-build build", out)        # --help of the installed builder
        self.assertIn("Widget 1.0", out)                          # the file installed under Wine
        self.assertIn("installer exit code 1", out)
        self.assertIn("uninstaller exit code 0", out)
        self.assertIn("Signature verification: ok", out)
        self.assertIn('names = "Contoso Test"', out)
        self.assertIn("InstallerType: exe", out)
        self.assertIn("InstallerSuccessCodes", out)
        self.assertTrue((self.home / ".local" / "share" / "keelhold" / "keelhold-setup.exe").exists())
        installer = self.home / "widget" / "widget-setup.exe"
        self.assertTrue(installer.exists())
        self.run_command_line_examples(installer)

    def test_manifest_reference_is_the_builders_own(self):
        text = (DOCS / "manifest.md").read_text()
        generated = text[text.index("### [", text.index("## Key reference")):]
        keys = subprocess.run([str(release_build() / "bin" / "keelhold-build"), "keys"], stdout=subprocess.PIPE,
                              text=True, check=True).stdout
        self.assertEqual(generated, keys, "docs/manifest.md: regenerate the key reference with keelhold-build keys")

    def run_command_line_examples(self, installer):
        lines = [l for l in blocks(DOCS / "command-line.md", "bat")[0].splitlines() if l.strip()]
        # What each example promises, in the order of the document.
        expected = [
            (1, ["C:\\Program Files\\Widget\\readme.txt"], []),
            (1, ["C:\\Program Files\\Widget Test\\readme.txt"], []),
            (1, ["C:\\Widget Nightly\\readme.txt"], []),
            (1, ["C:\\Widget Batch\\done.txt"], []),
            (0, ["C:\\Program Files\\Widget\\readme.txt"], ["C:\\Widget Nightly\\readme.txt"]),
        ]
        self.assertEqual(len(lines), len(expected), lines)
        with Prefix("win32") as prefix:
            setup = prefix.copy_in(installer, "C:\\Downloads\\widget-setup.exe")
            for line, (code, present, absent) in zip(lines, expected):
                with self.subTest(line):
                    if line.startswith('"'):
                        program, args = line[1:line.index('"', 1)], line[line.index('"', 1) + 1:].strip()
                    else:
                        name, _, args = line.partition(" ")
                        self.assertEqual(name, "widget-setup.exe")
                        program = setup
                    result = prefix.run(program, args, timeout=90, grace=30)
                    self.assertEqual(result.exit_code, code, result.dump())
                    self.assertEqual(result.messages(), [], result.dump())
                    for path in present:
                        self.assertTrue(prefix.exists(path), path)
                    for path in absent:
                        self.assertFalse(prefix.exists(path), path)
            done = prefix.read_file("C:\\Widget Batch\\done.txt").decode().split()
            self.assertEqual(done[:2], ["installed", "second"])


if __name__ == "__main__":
    unittest.main()

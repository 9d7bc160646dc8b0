"""What users install: `cmake --install` of the release tree and its Debian
package each give a builder that finds its runtime beside itself and builds
the example products with no development tree in sight."""

import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import REPO, release_build

EXAMPLES = sorted((REPO / "examples").glob("*/*.toml"))


def run(*args, cwd=None):
    return subprocess.run([str(a) for a in args], cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=600)


class InstalledBuilderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-install-rules-"))
        # The examples away from the clone, so that nothing of the tree is near.
        cls.examples = cls.work / "examples"
        shutil.copytree(REPO / "examples", cls.examples)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def check_builder(self, root, builder):
        runtime = root / "share" / "keelhold" / "keelhold-setup.exe"
        self.assertTrue(runtime.is_file())
        # An optimised builder: no sanitizer runtime linked in.
        self.assertNotIn(b"__asan_init", builder.read_bytes())
        self.assertTrue(EXAMPLES)
        for manifest in EXAMPLES:
            with self.subTest(manifest=manifest.name):
                copy = self.examples / manifest.relative_to(REPO / "examples")
                out = self.work / (root.name + "-" + manifest.stem + ".exe")
                proc = run(builder, "build", copy, "-o", out, cwd=self.work)
                self.assertEqual(proc.returncode, 0, proc.stdout)
                # The installed runtime's code and data, behind the headers the builder fixes.
                code = runtime.read_bytes()
                self.assertEqual(out.read_bytes()[0x400:len(code)], code[0x400:])
                proc = run(builder, "inspect", out)
                self.assertEqual(proc.returncode, 0, proc.stdout)

    def test_cmake_install_into_a_prefix(self):
        prefix = self.work / "prefix"
        proc = run("cmake", "--install", release_build(), "--prefix", prefix)
        self.assertEqual(proc.returncode, 0, proc.stdout)
        self.check_builder(prefix, prefix / "bin" / "keelhold-build")
        self.assertTrue((prefix / "share" / "doc" / "keelhold-build" / "quickstart.md").exists())
        schema = (prefix / "share" / "keelhold" / "manifest.schema.json").read_text()
        self.assertEqual(schema, subprocess.run([str(prefix / "bin" / "keelhold-build"), "schema"],
                                                stdout=subprocess.PIPE, text=True, check=True).stdout)

    def test_debian_package(self):
        out = self.work / "deb"
        proc = run("cpack", "-G", "DEB", "--config", release_build() / "CPackConfig.cmake", "-B", out)
        self.assertEqual(proc.returncode, 0, proc.stdout)
        arch = run("dpkg", "--print-architecture").stdout.strip()
        # The name docs/quickstart.md installs.
        deb = out / f"keelhold-build_31.0.6_{arch}.deb"
        self.assertTrue(deb.exists(), list(out.iterdir()))
        info = run("dpkg-deb", "--field", deb, "Package", "Depends").stdout
        self.assertIn("Package: keelhold-build", info)
        self.assertIn("zlib1g", info)
        self.assertIn("libdeflate0", info)  # package.level = "max"
        # Unpacked as apt would lay it out, without touching this machine's /usr.
        root = self.work / "debroot"
        self.assertEqual(run("dpkg-deb", "-x", deb, root).returncode, 0)
        self.check_builder(root / "usr", root / "usr" / "bin" / "keelhold-build")


if __name__ == "__main__":
    unittest.main()

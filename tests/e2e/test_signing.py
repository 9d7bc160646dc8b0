"""Authenticode signing end to end: a test certificate made with openssl, an
installer signed at build time that osslsigncode verifies, the signed
uninstaller it installs under Wine (verified too, and it still uninstalls),
unsigned builds that stay byte for byte the same, and the faults the builder
refuses."""

import os
import struct
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix, program
from test_uninstall import RT_GROUP_ICON, RT_ICON, icon_file, pe_resources

PRODUCT = "Keelhold Signed Demo"
INSTALL_DIR = "C:\\Keelhold Signed Demo"
UNINSTALLER = INSTALL_DIR + "\\Uninstall.exe"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
PASSWORD_ENV = "KH_TEST_SIGNING_PASSWORD"


def run(*args, env=None):
    return subprocess.run([str(a) for a in args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                          timeout=300)


def verify(path, ca):
    proc = run("osslsigncode", "verify", "-CAfile", ca, "-in", path)
    return proc.returncode == 0 and b"Signature verification: ok" in proc.stdout, proc.stdout.decode(errors="replace")


# Signing is the builder's: one prefix shows what the runtime does with it.
@unittest.skipUnless("win32" in ARCHS, "runs in the 32-bit prefix")
class SigningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-signing-"))
        w = cls.work
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=Keelhold Test Publisher", "-keyout", w / "key.pem", "-out", w / "cert.pem"],
                       check=True, capture_output=True)
        subprocess.run(["openssl", "pkcs12", "-export", "-inkey", w / "key.pem", "-in", w / "cert.pem",
                        "-out", w / "cert.p12", "-passout", "pass:p4ss word"], check=True, capture_output=True)
        cls.files = installs.make_tree(w / "payload", 12, seed=3, depth=2)
        cls.icon = icon_file([16, 32, 48])
        (w / "uninstall.ico").write_bytes(cls.icon)
        cls.plain = manifests.write_manifest(w / "plain.toml", w / "payload", product=PRODUCT,
                                             default_dir=INSTALL_DIR,
                                             sections={"uninstall": {"icon": str(w / "uninstall.ico")}})
        text = cls.plain.read_text()
        cls.signed = w / "signed.toml"
        cls.signed.write_text(text + f'[signing]\npkcs12 = "cert.p12"\npassword_env = "{PASSWORD_ENV}"\n'
                              'description = "Keelhold Signed Demo"\n')
        cls.env = dict(os.environ, **{PASSWORD_ENV: "p4ss word"})
        cls.installer = w / "signed-setup.exe"
        proc = run(manifests.builder(), "build", cls.signed, "-o", cls.installer, env=cls.env)
        assert proc.returncode == 0, proc.stdout.decode(errors="replace")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_signed_installer_verifies_and_inspect_names_the_signer(self):
        ok, report = verify(self.installer, self.work / "cert.pem")
        self.assertTrue(ok, report)
        proc = run(manifests.builder(), "inspect", self.installer)
        self.assertEqual(proc.returncode, 0, proc.stdout)
        out = proc.stdout.decode()
        self.assertIn('type = "Authenticode (PKCS#7 signed data)"', out)
        self.assertIn('names = "Keelhold Test Publisher"', out)
        self.assertIn("uninstaller_signatures:", out)
        self.assertIn('placement = "ends the file"', out)

    def test_installed_uninstaller_verifies_and_uninstalls(self):
        with Prefix("win32") as prefix:
            result = installs.run_installer(prefix, installs.installer_in(prefix, self.installer))
            self.assertEqual(result.exit_code, 1, result.dump())
            self.assertEqual(result.messages(), [])
            ok, report = verify(prefix.host_path(UNINSTALLER), self.work / "cert.pem")
            self.assertTrue(ok, report)
            stored, computed = installs.pe_checksum_field(prefix.read_file(UNINSTALLER))
            self.assertEqual(stored, computed, "the signed uninstaller's PE checksum")
            # The uninstaller's icons were put in before signing, as the installer would have.
            resources = pe_resources(prefix.read_file(UNINSTALLER))
            runtime = pe_resources(program("keelhold-setup.exe").read_bytes())
            for ident in (1, 2, 3):
                self.assertIn(ident, resources[RT_ICON])
            self.assertEqual(struct.unpack_from("<HHH", resources[RT_GROUP_ICON][1]), (0, 1, 3))
            self.assertEqual(resources[RT_ICON][3], self.icon[-len(resources[RT_ICON][3]):])
            for kind in set(runtime) - {RT_ICON, RT_GROUP_ICON}:
                self.assertEqual(resources[kind], runtime[kind], kind)
            quiet = prefix.reg_value(KEY, "QuietUninstallString", view=32)[1]
            program_path, args = quiet[1:quiet.index('"', 1)], quiet[quiet.index('"', 1) + 1:].strip()
            removal = prefix.run(program_path, args, timeout=90, grace=30)
            self.assertEqual(removal.exit_code, 0, removal.dump())
            for rel in self.files:
                self.assertFalse(prefix.exists(INSTALL_DIR + "\\" + rel.replace("/", "\\")), rel)

    def test_unsigned_builds_stay_byte_identical(self):
        outputs = []
        for name, manifest, extra in (("a", self.plain, []), ("b", self.plain, []),
                                      ("c", self.signed, ["--no-sign"])):
            out = self.work / f"unsigned-{name}.exe"
            proc = run(manifests.builder(), "build", manifest, "-o", out, *extra)
            self.assertEqual(proc.returncode, 0, proc.stdout)
            outputs.append(out.read_bytes())
        self.assertEqual(outputs[0], outputs[1])
        self.assertEqual(outputs[0], outputs[2], "--no-sign differs from a manifest without [signing]")
        self.assertIn("signatures:\n", run(manifests.builder(), "inspect", self.work / "unsigned-a.exe")
                      .stdout.decode())

    def test_certificate_and_key_from_flags(self):
        out = self.work / "flags-setup.exe"
        proc = run(manifests.builder(), "build", self.plain, "-o", out, "--sign-cert", self.work / "cert.pem",
                   "--sign-key", self.work / "key.pem")
        self.assertEqual(proc.returncode, 0, proc.stdout)
        ok, report = verify(out, self.work / "cert.pem")
        self.assertTrue(ok, report)

    def test_refusals(self):
        cases = [
            ("password in the manifest", '[signing]\npkcs12 = "cert.p12"\npassword = "p4ss word"\n',
             self.env, "password_env"),
            ("password variable unset", f'[signing]\npkcs12 = "cert.p12"\npassword_env = "KH_UNSET_{os.getpid()}"\n',
             os.environ, "is not set"),
            ("wrong password", f'[signing]\npkcs12 = "cert.p12"\npassword_env = "{PASSWORD_ENV}"\n',
             dict(os.environ, **{PASSWORD_ENV: "wrong"}), "failed"),
            ("key without certificate", '[signing]\nkey = "key.pem"\n', os.environ, "certificate"),
            ("data read from the file", '[package]\ndata_from_file = true\n[signing]\ncertificate = "cert.pem"\n'
             'key = "key.pem"\n', os.environ, "data_from_file"),
        ]
        for name, extra, env, expected in cases:
            with self.subTest(name):
                manifest = self.work / "refused.toml"
                manifest.write_text(self.plain.read_text() + extra)
                out = self.work / "refused-setup.exe"
                proc = run(manifests.builder(), "build", manifest, "-o", out, env=env)
                self.assertNotEqual(proc.returncode, 0)
                self.assertIn(expected, proc.stdout.decode())
                self.assertFalse(out.exists())
                self.assertEqual(sorted(p.name for p in self.work.glob("*.partial")), [])


if __name__ == "__main__":
    unittest.main()

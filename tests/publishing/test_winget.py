"""`keelhold-build winget`: the installer manifest parses as YAML and meets
the published winget installer manifest schema (1.6.0) field by field: every
required field, and every field given holds one of its allowed values."""

import hashlib
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

import yaml

import manifests

# From the winget installer manifest schema 1.6.0: required fields, and the
# allowed values of each field the builder writes.
ROOT_REQUIRED = ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"]
INSTALLER_REQUIRED = ["Architecture", "InstallerUrl", "InstallerSha256"]
ID = r'[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}'
VERSION_PART = r"(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])"
PATTERNS = {
    "PackageIdentifier": (rf"^{ID}(\.{ID}){{1,7}}$", 128),
    "PackageVersion": (r'^[^\\/:\*\?"<>\|\x01-\x1f]+$', 128),
    "ManifestVersion": (rf"^{VERSION_PART}(\.{VERSION_PART}){{2}}$", None),
    "InstallerUrl": (r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$", 2048),
    "InstallerSha256": (r"^[A-Fa-f0-9]{64}$", None),
}
ENUMS = {
    "InstallerType": {"msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa", "portable"},
    "Scope": {"user", "machine"},
    "UpgradeBehavior": {"install", "uninstallPrevious", "deny"},
    "ElevationRequirement": {"elevationRequired", "elevationProhibited", "elevatesSelf"},
    "Architecture": {"x86", "x64", "arm", "arm64", "neutral"},
}
INSTALL_MODES = {"interactive", "silent", "silentWithProgress"}
SWITCHES = {"Silent": 512, "SilentWithProgress": 512, "Interactive": 512, "InstallLocation": 512, "Log": 512,
            "Upgrade": 512, "Custom": 2048}
ARP_FIELDS = {"DisplayName": 256, "Publisher": 256, "DisplayVersion": 128, "ProductCode": 255, "UpgradeCode": 255}


def check_schema(test, doc):
    """Every rule of the schema that applies to what the builder writes."""
    for field in ROOT_REQUIRED:
        test.assertIn(field, doc)
    test.assertEqual(doc["ManifestType"], "installer")
    for section in [doc] + doc["Installers"]:
        for field, (pattern, longest) in PATTERNS.items():
            if field in section:
                test.assertIsInstance(section[field], str, field)
                test.assertRegex(section[field], pattern, field)
                if longest:
                    test.assertLessEqual(len(section[field]), longest, field)
        for field, allowed in ENUMS.items():
            if field in section:
                test.assertIn(section[field], allowed, field)
    test.assertTrue(1 <= len(doc["Installers"]) <= 1024)
    for installer in doc["Installers"]:
        for field in INSTALLER_REQUIRED:
            test.assertIn(field, installer)
    modes = doc.get("InstallModes", [])
    test.assertTrue(set(modes) <= INSTALL_MODES and len(set(modes)) == len(modes) <= 3, modes)
    for name, value in doc.get("InstallerSwitches", {}).items():
        test.assertIn(name, SWITCHES)
        test.assertTrue(1 <= len(value) <= SWITCHES[name], name)
    codes = doc.get("InstallerSuccessCodes", [])
    test.assertTrue(len(codes) == len(set(codes)) <= 16)
    for code in codes:
        test.assertIsInstance(code, int)
        test.assertTrue(-2147483648 <= code <= 4294967295 and code != 0, code)
    test.assertTrue(1 <= len(doc.get("ProductCode", "x")) <= 255)
    for entry in doc.get("AppsAndFeaturesEntries", []):
        for name, value in entry.items():
            test.assertIn(name, ARP_FIELDS)
            test.assertTrue(1 <= len(value) <= ARP_FIELDS[name], name)


def winget(*args):
    return subprocess.run([str(manifests.builder()), "winget", *map(str, args)], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=120)


class WingetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-winget-"))
        (cls.work / "app").mkdir()
        (cls.work / "app" / "a.txt").write_text("a")

    def product(self, name, publisher, version, key=""):
        manifest = self.work / "p.toml"
        manifest.write_text(
            "[product]\n" + f"name = {manifests.toml_string(name)}\npublisher = {manifests.toml_string(publisher)}\n"
            f"version = {manifests.toml_string(version)}\n[uninstall]\nkey = {manifests.toml_string(key)}\n"
            '[package]\noutput = "p-setup.exe"\n[[files]]\nsource = "app"\n', encoding="utf-8")
        manifests.build(manifest, self.work / "p-setup.exe")
        return manifest

    def test_manifest_meets_the_schema(self):
        cases = [
            ("Widget Pro", "Contoso Ltd.", "2.15.7", "", "ContosoLtd.WidgetPro", "Widget Pro"),
            # Quotes, colons and non-ASCII letters must not break the YAML or the identifier.
            ('Zoë: "Edit"', "Ünïcode Soft", "1.0", "ZoeEdit_is1", 'ÜnïcodeSoft.Zoë"Edit"', "ZoeEdit_is1"),
            ("Tool", "", "7", "", "Tool.Tool", "Tool"),
        ]
        for name, publisher, version, key, identifier, product_code in cases:
            with self.subTest(name=name):
                manifest = self.product(name, publisher, version, key)
                proc = winget(manifest, "--url", "https://downloads.example.com/p-setup.exe")
                self.assertEqual(proc.returncode, 0, proc.stderr)
                doc = yaml.safe_load(proc.stdout)
                check_schema(self, doc)
                expected_id = identifier.replace('"', "")
                self.assertEqual(doc["PackageIdentifier"], expected_id)
                self.assertEqual(doc["PackageVersion"], version)
                self.assertEqual(doc["InstallerType"], "exe")
                self.assertEqual(doc["Scope"], "machine")
                self.assertEqual(doc["InstallerSwitches"]["Silent"], "/a")
                self.assertEqual(doc["InstallerSwitches"]["SilentWithProgress"], "/a")
                self.assertEqual(doc["InstallerSwitches"]["InstallLocation"], '/d:"<INSTALLPATH>"')
                self.assertEqual(doc["InstallerSuccessCodes"], [1])
                self.assertEqual(doc["ProductCode"], product_code)
                self.assertEqual(doc["ElevationRequirement"], "elevationRequired")
                entry = doc["AppsAndFeaturesEntries"][0]
                self.assertEqual(entry["DisplayName"], name)
                self.assertEqual(entry["ProductCode"], product_code)
                installer = doc["Installers"][0]
                self.assertEqual(installer["Architecture"], "x86")
                digest = hashlib.sha256((self.work / "p-setup.exe").read_bytes()).hexdigest()
                self.assertEqual(installer["InstallerSha256"].lower(), digest)

    def test_refusals(self):
        manifest = self.product("Widget", "Contoso", "1.0")
        cases = [
            (["--url", "ftp://example.com/x.exe"], "http or https"),
            (["--url", "https://example.com/x.exe", "--id", "NoDot"], "package identifier"),
            (["--url", "https://example.com/x.exe", "--installer", self.work / "missing.exe"], "no installer"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                proc = winget(manifest, *args)
                self.assertNotEqual(proc.returncode, 0)
                self.assertIn(message, proc.stderr)
        proc = winget(self.product("Widget", "Contoso", ""), "--url", "https://example.com/x.exe")
        self.assertIn("product.version", proc.stderr)


if __name__ == "__main__":
    unittest.main()

"""`keelhold-build winget`: what it prints and writes parses as YAML and is
valid by the published winget manifest schemas (1.6.0, in winget_schemas/):
the installer manifest alone, the three files of a submission in the
community repository's layout, and the singleton; for every example and for
a table of hostile and edge manifests, which either give valid manifests or
are refused with the key and the rule."""

import hashlib
import json
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import yaml

try:
    import jsonschema
except ImportError:  # Debian's python3-jsonschema, for an interpreter of another origin
    sys.path.append("/usr/lib/python3/dist-packages")
    import jsonschema

import manifests

REPO = Path(__file__).resolve().parents[2]
SCHEMAS = Path(__file__).resolve().parent / "winget_schemas"


def schema_errors(doc, kind):
    """The schema's complaints about one manifest, as readable lines."""
    schema = json.loads((SCHEMAS / f"manifest.{kind}.1.6.0.json").read_text())
    validator = jsonschema.Draft7Validator(schema)
    return [f"{'/'.join(map(str, e.path))}: {e.message}" for e in validator.iter_errors(doc)]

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


def scratch(prefix):
    """A scratch folder with the one-file payload the manifests add."""
    work = Path(tempfile.mkdtemp(prefix=prefix))
    (work / "app").mkdir()
    (work / "app" / "a.txt").write_text("a")
    return work


class WingetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = scratch("kh-winget-")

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
                self.assertEqual(schema_errors(doc, "installer"), [])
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


def toml_text(text):
    """A TOML string that carries any character, control ones and line separators included."""
    out = ""
    for c in text:
        if c in '"\\':
            out += "\\" + c
        elif ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or c in "\u2028\u2029":
            out += f"\\u{ord(c):04X}"
        else:
            out += c
    return f'"{out}"'


def toml_table(name, values):
    lines = [f"[{name}]"]
    for key, value in values.items():
        shown = "[" + ", ".join(map(toml_text, value)) + "]" if isinstance(value, list) else toml_text(value)
        lines.append(f"{key} = {shown}")
    return "\n".join(lines) + "\n"


def load_submission(folder):
    """The documents of a submission folder, by manifest type."""
    docs = {}
    for path in sorted(folder.iterdir()):
        doc = yaml.safe_load(path.read_text(encoding="utf-8"))
        docs[doc["ManifestType"]] = (path.name, doc)
    return docs


BASE_PRODUCT = {"name": "Widget", "publisher": "Contoso", "version": "1.0"}
BASE_WINGET = {"licence": "MIT", "short_description": "A widget."}
LONG = "Ab" * 150

# (case, [product] over the base, [winget] over the base (None drops a key),
#  extra arguments, expected): expected is None for valid manifests, or
#  (key, rule, refused-also-alone) where refused-also-alone says that the
#  installer manifest printed alone is refused too.
EDGES = [
    ("no-break space in the publisher", {"publisher": "Contoso\u00a0Ltd"}, {}, [], None),
    ("TAB in the version", {"version": "1.0\t2"}, {}, [], ("product.version", "PackageVersion", True)),
    ("colon in the version", {"version": "1.0:beta"}, {}, [], ("product.version", "PackageVersion", True)),
    ("version naming the parent folder", {"version": ".."}, {}, [], ("product.version", "no version", True)),
    ("publisher of 300 characters", {"publisher": LONG}, {}, [], ("product.publisher", "256", True)),
    ("name of 260 characters", {"name": LONG[:260], "uninstall_key": "W"}, {}, [],
     ("product.name", "256", True)),
    ("name of 256 is too long a product code", {"name": LONG[:256]}, {}, [], ("product.name", "ProductCode", True)),
    ("name of 256 letters beyond ASCII", {"name": "é" * 256, "uninstall_key": "Widget"}, {}, [], None),
    ("uninstall key of 256 characters", {"uninstall_key": "K" * 256}, {}, [], ("uninstall.key", "ProductCode", True)),
    ("publisher of dots alone", {"publisher": "..."}, {}, [], ("product.publisher", "package identifier", True)),
    ("long names: identifier parts cut at 32", {"publisher": "P" * 40, "name": "N" * 40}, {}, [], None),
    ("quotes, colons and a hash", {"name": 'Zoë: "Edit" #1', "publisher": "Ünïcode: Soft"}, {}, [], None),
    ("one-letter publisher", {"publisher": "X"}, {}, [], ("product.publisher", "Publisher takes 2", False)),
    ("one-letter name", {"name": "Q"}, {}, [], ("product.name", "PackageName takes 2", False)),
    ("no licence", {}, {"licence": None}, [], ("winget.licence", "License is required", False)),
    ("short description of 2", {}, {"short_description": "ab"}, [],
     ("winget.short_description", "ShortDescription takes 3", False)),
    ("locale that is no tag", {}, {"locale": "English"}, [], ("winget.locale", "no locale", False)),
    ("private-use locale", {}, {"locale": "x-klingon"}, [], None),
    ("regional locale", {}, {"locale": "de-CH"}, [], None),
    ("licence address with a space", {}, {"licence_url": "https://example.com/a b"}, [],
     ("winget.licence_url", "white space", False)),
    ("ftp support address", {}, {"support_url": "ftp://example.com/"}, [], ("winget.support_url", "http", False)),
    ("17 tags", {}, {"tags": [f"t{i}" for i in range(17)]}, [], ("winget.tags", "16", False)),
    ("a tag twice", {}, {"tags": ["a", "b", "a"]}, [], ("winget.tags", "twice", False)),
    ("tag of 41 characters", {}, {"tags": ["t" * 41]}, [], ("winget.tags", "40", False)),
    ("line separators and C1 controls in texts",
     {}, {"short_description": "One\u2028two\u0085three\ufeff", "licence": "MIT\u00a0Licence"}, [], None),
    ("identifier from the manifest", {}, {"identifier": "Contoso.Widget.Pro"}, [], None),
    ("--id with a space", {}, {}, ["--id", "Contoso.Wid get"], ("--id", "package identifier", True)),
    ("--id of nine parts", {}, {}, ["--id", "a.b.c.d.e.f.g.h.i"], ("--id", "package identifier", True)),
    ("installer address with a line break", {}, {}, ["--url", "https://example.com/x\n.exe"],
     ("--url", "white space", True)),
]


class WingetSubmissionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = scratch("kh-winget-submission-")
        cls.installer = manifests.build(cls.write(BASE_PRODUCT, BASE_WINGET), cls.work / "setup.exe")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def write(cls, product, details):
        product = dict(product)
        text = toml_table("uninstall", {"key": product.pop("uninstall_key", "")})
        text += toml_table("product", product) + toml_table("winget", details)
        text += '[[files]]\nsource = "app"\n'
        manifest = cls.work / "p.toml"
        manifest.write_text(text, encoding="utf-8")
        return manifest

    def run_winget(self, manifest, *args, installer=None):
        base = ["--url", "https://downloads.example.com/setup.exe", "--installer", installer or self.installer]
        # A later --url wins, as a later option does.
        return winget(manifest, *base, *args)

    def check_submission(self, out, identifier, version):
        """The three files of one version in the community layout, each valid, all agreeing."""
        folder = out / "manifests" / identifier[0].lower() / Path(*identifier.split(".")) / version
        docs = load_submission(folder)
        self.assertEqual(sorted(docs), ["defaultLocale", "installer", "version"])
        locale = docs["version"][1]["DefaultLocale"]
        self.assertEqual({name for name, _ in docs.values()},
                         {f"{identifier}.yaml", f"{identifier}.installer.yaml", f"{identifier}.locale.{locale}.yaml"})
        for kind, (name, doc) in docs.items():
            self.assertEqual(schema_errors(doc, kind), [], name)
            self.assertEqual((doc["PackageIdentifier"], doc["PackageVersion"]), (identifier, version), name)
        self.assertEqual(docs["defaultLocale"][1]["PackageLocale"], locale)
        return {kind: doc for kind, (_, doc) in docs.items()}

    def test_every_example_gives_a_valid_submission_and_singleton(self):
        for manifest in sorted((REPO / "examples").glob("*/*.toml")):
            with self.subTest(example=manifest.parent.name):
                installer = manifests.build(manifest, self.work / f"{manifest.stem}-setup.exe")
                plan = self.run_winget(manifest, installer=installer)
                self.assertEqual(plan.returncode, 0, plan.stderr)
                alone = yaml.safe_load(plan.stdout)
                self.assertEqual(schema_errors(alone, "installer"), [])
                identifier, version = alone["PackageIdentifier"], alone["PackageVersion"]
                out = self.work / f"out-{manifest.stem}"
                proc = self.run_winget(manifest, "--out", out, installer=installer)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                docs = self.check_submission(out, identifier, version)
                self.assertEqual(docs["installer"], alone)
                proc = self.run_winget(manifest, "--singleton", installer=installer)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                single = yaml.safe_load(proc.stdout)
                self.assertEqual(schema_errors(single, "singleton"), [])
                self.assertEqual(single["InstallerSha256"] if "InstallerSha256" in single
                                 else single["Installers"][0]["InstallerSha256"],
                                 hashlib.sha256(installer.read_bytes()).hexdigest().upper())
                for field in ("PackageName", "Publisher", "License", "ShortDescription"):
                    self.assertEqual(single[field], docs["defaultLocale"][field], field)

    def test_edge_manifests_are_valid_or_refused_with_key_and_rule(self):
        for case, product, details, args, expected in EDGES:
            with self.subTest(case=case):
                given = {**BASE_WINGET, **details}
                manifest = self.write({**BASE_PRODUCT, **product}, {k: v for k, v in given.items() if v is not None})
                out = self.work / "out-edge"
                shutil.rmtree(out, ignore_errors=True)
                alone = self.run_winget(manifest, *args)
                submission = self.run_winget(manifest, *args, "--out", out)
                single = self.run_winget(manifest, *args, "--singleton")
                if expected:
                    key, rule, everywhere = expected
                    refused = [submission, single] + ([alone] if everywhere else [])
                    for proc in refused:
                        self.assertEqual(proc.returncode, 1, proc.stdout)
                        self.assertIn(f"winget: {key}: ", proc.stderr)
                        self.assertIn(rule, proc.stderr)
                        self.assertEqual(proc.stdout, "")
                    self.assertFalse(out.exists(), "a refused submission writes nothing")
                    if not everywhere:
                        self.assertEqual(alone.returncode, 0, alone.stderr)
                        self.assertEqual(schema_errors(yaml.safe_load(alone.stdout), "installer"), [])
                    continue
                for proc in (alone, submission, single):
                    self.assertEqual(proc.returncode, 0, proc.stderr)
                installer = yaml.safe_load(alone.stdout)
                self.assertEqual(schema_errors(installer, "installer"), [])
                docs = self.check_submission(out, installer["PackageIdentifier"], installer["PackageVersion"])
                singleton = yaml.safe_load(single.stdout)
                self.assertEqual(schema_errors(singleton, "singleton"), [])
                # The texts arrive as given, whatever characters they hold.
                locale = docs["defaultLocale"]
                name = {**BASE_PRODUCT, **product}["name"]
                self.assertEqual((locale["PackageName"], locale["Publisher"], locale["ShortDescription"],
                                  locale["License"]),
                                 (name, {**BASE_PRODUCT, **product}["publisher"], given["short_description"],
                                  given["licence"]))
                self.assertEqual(singleton["PackageName"], name)
                self.assertEqual(installer["AppsAndFeaturesEntries"][0]["DisplayName"], name)

    def test_identifiers_made_from_names(self):
        cases = [
            ({"publisher": "Contoso\u00a0Ltd"}, {}, "ContosoLtd.Widget"),
            ({"publisher": "P" * 40, "name": "N" * 40}, {}, "P" * 32 + "." + "N" * 32),
            ({}, {"identifier": "Contoso.Widget.Pro"}, "Contoso.Widget.Pro"),
        ]
        for product, details, identifier in cases:
            with self.subTest(identifier=identifier):
                manifest = self.write({**BASE_PRODUCT, **product}, {**BASE_WINGET, **details})
                proc = self.run_winget(manifest)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertEqual(yaml.safe_load(proc.stdout)["PackageIdentifier"], identifier)


if __name__ == "__main__":
    unittest.main()

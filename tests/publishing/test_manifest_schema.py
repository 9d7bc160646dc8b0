"""`keelhold-build schema`: the manifest's JSON Schema that TOML editors read
from a `#:schema` line. It is a valid draft-07 schema; every example and
corpus manifest the builder accepts meets it; every key it names is one the
builder knows; and the mistakes it reports are those the builder refuses."""

import datetime
import json
import subprocess
import sys
import tempfile
import tomllib
import unittest
from pathlib import Path

try:
    import jsonschema
except ImportError:  # Debian's python3-jsonschema, for an interpreter of another origin
    sys.path.append("/usr/lib/python3/dist-packages")
    import jsonschema

import manifests

REPO = Path(__file__).resolve().parents[2]


def as_json(value):
    """A TOML document as a TOML editor hands it to the schema: dates as their text."""
    if isinstance(value, dict):
        return {k: as_json(v) for k, v in value.items()}
    if isinstance(value, list):
        return [as_json(v) for v in value]
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return value.isoformat()
    return value


def sample(prop):
    """A value the property's schema allows."""
    if "enum" in prop:
        return prop["enum"][0]
    if "anyOf" in prop:
        return sample(prop["anyOf"][0])
    kind = prop.get("type")
    if kind == "boolean":
        return False
    if kind == "integer":
        return max(prop.get("minimum", 0), min(0, prop.get("maximum", 0)))
    if kind == "number":
        return 1.0
    if kind == "array":
        return []
    if prop.get("format") == "date-time":
        return datetime.datetime(2024, 5, 1, 12, 0, tzinfo=datetime.timezone.utc)
    return "x"


def toml_value(value):
    if isinstance(value, datetime.datetime):
        return value.strftime("%Y-%m-%dT%H:%M:%SZ")
    return manifests.toml_value(value)


class ManifestSchemaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        proc = subprocess.run([str(manifests.builder()), "schema"], stdout=subprocess.PIPE, text=True, check=True)
        cls.schema = json.loads(proc.stdout)
        cls.validator = jsonschema.Draft7Validator(cls.schema)
        cls.work = Path(tempfile.mkdtemp(prefix="kh-schema-"))
        (cls.work / "a.txt").write_text("a")

    def errors(self, doc):
        return [f"{'/'.join(map(str, e.path))}: {e.message}" for e in self.validator.iter_errors(doc)]

    def build(self, text):
        manifest = self.work / "m.toml"
        manifest.write_text(text, encoding="utf-8")
        return subprocess.run([str(manifests.builder()), "build", str(manifest), "-o", str(self.work / "m.exe"),
                               "--quiet"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)

    def test_is_a_draft_7_schema(self):
        jsonschema.Draft7Validator.check_schema(self.schema)

    def test_accepted_manifests_meet_it(self):
        found = sorted(REPO.glob("examples/*/*.toml")) + sorted((REPO / "tests/fuzz/corpus/manifest_fuzz").glob("*.toml"))
        self.assertGreater(len(found), 3)
        for path in found:
            with self.subTest(manifest=path.name):
                text = path.read_text(encoding="utf-8")
                try:
                    doc = tomllib.loads(text)
                except tomllib.TOMLDecodeError:
                    continue  # the corpus holds broken syntax on purpose
                if path.parent.name == "manifest_fuzz":
                    proc = subprocess.run([str(manifests.builder()), "build", str(path), "-o",
                                           str(self.work / "c.exe"), "--quiet"], stdout=subprocess.PIPE,
                                          stderr=subprocess.STDOUT, text=True, timeout=120)
                    if proc.returncode != 0:
                        continue  # refused by the builder; the schema may or may not see why
                self.assertEqual(self.errors(as_json(doc)), [], path)

    def test_every_key_it_names_is_one_the_builder_knows(self):
        for section, entry in self.schema["properties"].items():
            listed = entry.get("type") == "array"
            table = entry["items"] if listed else entry
            for key, prop in table["properties"].items():
                with self.subTest(key=f"{section}.{key}"):
                    values = {name: sample(table["properties"][name]) for name in table.get("required", [])}
                    values[key] = sample(prop)
                    body = "".join(f"{k} = {toml_value(v)}\n" for k, v in values.items())
                    head = f"[[{section}]]\n" if listed else f"[{section}]\n"
                    text = head + body + ('\n[product]\nname = "P"\n' if section != "product" else "")
                    proc = self.build(text)
                    self.assertNotIn("unknown", proc.stdout, text)

    def test_mistakes_it_reports_the_builder_refuses(self):
        cases = [
            ('[product]\nname = "P"\nnmae = "Q"\n', "nmae"),
            ('[product]\nname = "P"\n[flags]\nno_such_flag = true\n', "no_such_flag"),
            ('[product]\nname = "P"\n[package]\nlevel = "huge"\n', "huge"),
            ('[product]\nname = "P"\n[window]\npicture_size = 101\n', "101"),
            ('[product]\nname = "P"\n[[files]]\nkind = "install"\n', "source"),
            ('[product]\nname = "P"\n[[files]]\nsource = "a.txt"\noverwrite = "sometimes"\n', "sometimes"),
            ('[product]\nname = "P"\n[strings.English]\nhello = "x"\n', "hello"),
            ('[produkt]\nname = "P"\n', "produkt"),
        ]
        for text, word in cases:
            with self.subTest(text=text):
                errors = self.errors(as_json(tomllib.loads(text)))
                self.assertTrue(any(word in e for e in errors), errors)
                proc = self.build(text)
                self.assertEqual(proc.returncode, 1, proc.stdout)
        # A manifest with a #:schema line is still read by the builder.
        self.assertEqual(self.build('#:schema ./keelhold.schema.json\n[product]\nname = "P"\n[[files]]\n'
                                    f'source = "a.txt"\n').returncode, 0)


if __name__ == "__main__":
    unittest.main()

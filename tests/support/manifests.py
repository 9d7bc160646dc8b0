"""Product manifests for end-to-end scenarios and benchmarks, and building them
into installers with keelhold-build (build/sanitized/bin).

    manifest = write_manifest(work / "p.toml", payload_dir, product="Demo",
                              default_dir="C:\\Demo", files=[...])
    build(manifest, work / "setup.exe")
"""

import json
import subprocess
from pathlib import Path

from harness import host_build

# The language strings the scenarios read back from logs, set explicitly so
# that tests do not depend on the builder's default wording.
STRINGS = {"25": "Could not create the folder", "31": "Could not write", "43": "Installation Complete",
           "54": "Installing <product>"}


def builder():
    path = host_build() / "bin" / "keelhold-build"
    if not path.exists():
        raise FileNotFoundError(f"{path} is not built (run scripts/build)")
    return path


def toml_string(text):
    return '"' + str(text).replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\r", "\\r") + '"'


def toml_value(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return str(value)
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(toml_value(v) for v in value) + "]"
    if hasattr(value, "strftime"):
        return value.strftime("%Y-%m-%dT%H:%M:%SZ")
    return toml_string(value)


def table(name, values):
    lines = [f"[{name}]"] + [f"{k} = {toml_value(v)}" for k, v in values.items()]
    return "\n".join(lines) + "\n\n"


def write_manifest(path, payload, product="Demo", version="1.0", default_dir=None, always_log=True,
                   uninstall_subfolder="", progress_window=False, flags=None, files=None, sections=None, lists=None,
                   log_strings=True):
    """Writes a manifest. payload: folder added as kind "install" (unless
    files is given). files: list of dicts, each one [[files]] entry (source
    relative to the manifest's folder or absolute). sections: extra
    {section: {key: value}}, merged over the defaults. lists: other arrays of
    tables, {"close": [{...}, ...]}. log_strings: False leaves STRINGS to
    the builder's tables."""
    path = Path(path)
    base = {
        "product": {"name": product, "version": version},
        "install": {"automatic": "on"},
        "uninstall": {"subfolder": uninstall_subfolder},
        "flags": {"always_write_log": always_log, "progress_window": progress_window,
                  "no_background_window": True},
        "strings": dict(STRINGS) if log_strings else {},
    }
    if default_dir:
        base["install"]["directory"] = default_dir
    base["flags"].update(flags or {})
    for name, values in (sections or {}).items():
        base.setdefault(name, {}).update(values)
    text = "".join(table(name, values) for name, values in base.items())
    if files is None:
        files = [{"source": str(payload)}] if payload is not None else []
    entries = [("files", entry) for entry in files]
    entries += [(name, entry) for name, items in (lists or {}).items() for entry in items]
    for name, entry in entries:
        text += f"[[{name}]]\n" + "".join(f"{k} = {toml_value(v)}\n" for k, v in entry.items()) + "\n"
    path.write_text(text, encoding="utf-8")
    return path


def build(manifest, out):
    proc = subprocess.run([str(builder()), "build", str(manifest), "-o", str(out)], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=600)
    if proc.returncode != 0:
        raise RuntimeError(f"keelhold-build failed ({proc.returncode}):\n{proc.stdout.decode(errors='replace')}")
    return Path(out)


def string_tables(exe):
    """{language: {number as text: text}} as the installer holds them."""
    inspected = json.loads(subprocess.run([str(builder()), "inspect", str(exe), "--json"], stdout=subprocess.PIPE,
                                          check=True, timeout=120).stdout)
    tables = {name: {} for name in inspected["languages"]}
    for entry in inspected["strings"]:
        for name, text in zip(inspected["languages"], entry["texts"]):
            tables[name][str(entry["number"])] = text
    return tables


def builtin_languages():
    """The names of the languages whose tables come with the builder."""
    out = subprocess.run([str(builder()), "languages"], stdout=subprocess.PIPE, check=True, timeout=60).stdout
    return [line.split("\t")[0] for line in out.decode("utf-8").splitlines() if line]


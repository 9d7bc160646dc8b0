"""The overwrite modes and freshness rules as one table of cases over real
files: each row is one file record and what already lies at its destination;
one installation runs all rows, then each row's file and log line are checked.

Versions come from real version resources: a small DLL with FileVersion
2.0.0.0 is built with the MinGW resource compiler for the rows that need it."""

import calendar
import datetime
import os
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix

INSTALL_DIR = "C:\\Rules"
SHARED_DIR = "C:\\RulesShared"
STAMP = calendar.timegm((2024, 5, 1, 12, 0, 0))
STAMP_TEXT = "2024/05/01 12:00:00"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Rules"


def date_text(seconds):
    return "%d/%02d/%02d %02d:%02d:%02d" % tuple(time.gmtime(seconds)[:6])


# name, kind, overwrite, label, existing (None, "text" or "dll"), existing
# mtime offset from the record's stamp, written?, log text after the path
# (None: the progress line of a written file, "": no line at all).
CASES = [
    ("newer_by_1s.txt", "install", "unless-newer", "", "text", 1, True, None),
    ("newer_by_10s.txt", "install", "unless-newer", "", "text", 10, False,
     " was not installed because the existing file is newer."),
    ("older.txt", "install", "unless-newer", "", "text", -10, True, None),
    ("only_if_missing.txt", "install", "if-missing", "", "text", 0, False,
     " was not installed because it already exists."),
    ("only_if_exists.txt", "install", "if-exists", "", None, 0, False,
     " was not installed because it does not already exist."),
    ("never.txt", "install", "never", "", "text", 0, False, ""),
    ("shared_same.txt", "shared", "always", "", "text", 1, False, " is up to date."),
    ("shared_older.txt", "shared", "always", "", "text", -100, True, " is out of date and will be replaced."),
    ("shared_missing.txt", "shared", "always", "", None, 0, True, None),
    ("version_equal.dll", "versioned", "always", "2.0", "dll", -100, False,
     " was not installed because its version (2.0) is not newer than 2.0.0.0"),
    ("version_newer_date_older.dll", "versioned", "always", "3.0", "dll", 100, False,
     f" was not installed because its date ({STAMP_TEXT}) is not newer than {date_text(STAMP + 100)}."),
    ("version_newer.dll", "versioned", "always", "3.0", "dll", -100, True,
     f" needs replacement because its version (3.0) is newer than 2.0.0.0 and its date ({STAMP_TEXT})"
     f" is newer than {date_text(STAMP - 100)}"),
    ("no_version_older.txt", "versioned", "always", "3.0", "text", -100, True,
     f" needs replacement because its date ({STAMP_TEXT}) is newer than {date_text(STAMP - 100)}"),
    # The internal name "b/0@+": its '/' reaches the system as a separator.
    ("b/0@+", "install", "always", "", "folder b", 0, True, None),
    # A subfolder text without a backslash is the file's name.
    ("setup.ini", "install", "always", "", None, 0, True, None),
]

# Records the builder cannot express are patched in the built package (same
# length, uncompressed): source name or folder -> what the record says.
PATCHES = {"b/0@+": ("b_0@+", b"b_0@+\0", b"b/0@+\0"),
           "setup.ini": ("config.txt", b"setup.in\\\0", b"setup.ini\0")}

VERSION_RC = """
1 VERSIONINFO
FILEVERSION 2,0,0,0
PRODUCTVERSION 2,0,0,0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "FileVersion", "2, 0, 0, 0"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1252
  END
END
"""


def build_versioned_dll(work):
    rc, res, dll, src = work / "version.rc", work / "version.o", work / "version.dll", work / "version.c"
    rc.write_text(VERSION_RC)
    src.write_text("int __stdcall DllMain(void* h, unsigned long r, void* p) { return 1; }\n")
    subprocess.run(["i686-w64-mingw32-windres", str(rc), "-o", str(res)], check=True)
    subprocess.run(["i686-w64-mingw32-gcc", "-shared", "-nostdlib", "-e", "_DllMain@12", str(src), str(res), "-o",
                    str(dll)], check=True)
    return dll.read_bytes()


def destination(name, kind):
    return (SHARED_DIR if kind == "shared" else INSTALL_DIR) + "\\" + name


class OverwriteRulesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-rules-"))
        cls.dll = build_versioned_dll(cls.work)
        sources = cls.work / "sources"
        sources.mkdir()
        entries = []
        for name, kind, overwrite, label, *_ in CASES:
            source = PATCHES[name][0] if name in PATCHES else name
            (sources / source).write_bytes(b"NEW " + name.encode())
            entry = {"source": str(sources / source), "kind": kind, "overwrite": overwrite,
                     "time": datetime.datetime(2024, 5, 1, 12, 0, 0)}
            if label:
                entry["label"] = label
            if name == "setup.ini":
                entry["folder"] = "setup.in"
            entries.append(entry)
        manifest = manifests.write_manifest(
            cls.work / "rules.toml", None, product="Rules", default_dir=INSTALL_DIR, files=entries,
            flags={"log_file_lines": True},
            sections={"install": {"shared_folder": SHARED_DIR}, "package": {"compression": False}})
        built = manifests.build(manifest, cls.work / "rules-built.exe")
        data = bytearray(built.read_bytes())
        for _, old, new in PATCHES.values():
            installs.patch_data_area(data, old, new)
        cls.installer = cls.work / "rules.exe"
        cls.installer.write_bytes(data)

    def place_existing(self, prefix):
        for name, kind, _, _, existing, offset, *_ in CASES:
            if existing is None:
                continue
            host = prefix.host_path(destination(name, kind))
            if existing == "folder b":
                host.parent.joinpath("b").mkdir(parents=True)
                continue
            host.parent.mkdir(parents=True, exist_ok=True)
            host.write_bytes(self.dll if existing == "dll" else b"OLD " + name.encode())
            os.utime(host, (STAMP + offset, STAMP + offset))

    def test_table(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                self.place_existing(prefix)
                exe = installs.installer_in(prefix, self.installer)
                run = installs.run_installer(prefix, exe)
                self.assertEqual(run.exit_code, 1, run.dump())
                log = prefix.read_file(INSTALL_DIR + "\\Install.LOG")
                self.assertNotIn(b"*** FAILURE SUMMARY ***", log)
                for name, kind, _, _, existing, _, written, text in CASES:
                    with self.subTest(case=name):
                        dest = destination(name, kind)
                        on_disk = dest.replace("/", "\\")
                        data = prefix.read_file(on_disk) if prefix.exists(on_disk) else None
                        old = {"dll": self.dll, "text": b"OLD " + name.encode()}.get(existing)
                        self.assertEqual(data, b"NEW " + name.encode() if written else old)
                        progress = installs.ansi(name + " >>> " + dest) + b"\r\n"
                        self.assertEqual(progress in log, written, "progress line")
                        if text:
                            self.assertIn(installs.ansi(dest + text) + b"\r\n", log)
                        elif text == "":
                            self.assertNotIn(installs.ansi(dest), log)
                self.check_uninstall_keeps_what_was_not_written(prefix)

    def check_uninstall_keeps_what_was_not_written(self, prefix):
        command = prefix.reg_value(UNINSTALL_KEY, "QuietUninstallString", view=32)[1]
        end = command.index('"', 1)
        run = prefix.run(command[1:end], command[end + 1:].strip(), timeout=90, grace=30)
        self.assertEqual(run.exit_code, 0, run.dump())
        # Rows of the installation folder: a file this run wrote goes, a file
        # it left as it found it (a user's settings) stays as it was.
        for name, kind, _, _, existing, _, written, _ in CASES:
            if kind != "install" or existing not in (None, "text"):
                continue
            with self.subTest(case=name, step="uninstall"):
                on_disk = destination(name, kind).replace("/", "\\")
                if written or existing is None:
                    self.assertFalse(prefix.exists(on_disk))
                else:
                    self.assertEqual(prefix.read_file(on_disk), b"OLD " + name.encode())


if __name__ == "__main__":
    unittest.main()

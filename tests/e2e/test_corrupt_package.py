"""A package damaged in exactly one way ends the installer's reading with the
corrupt-package report and that code, exit code 1: in the package's own words
(string 13) once its string table is read, in the built-in text before that
or when string 13 is empty. The installers are made by keelhold-build around
the package probe (tests/support/package_probe_win32.cpp), which reads its own
package with the runtime's reader, start-up and file records alike."""

import shutil
import struct
import subprocess
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from harness import ARCHS, Prefix, host_build, program
from package_tool import Installer

BUILT_IN = "This installation program is corrupt."
OWN_WORDS = "PACKAGE DAMAGED %d"

MANIFEST = """
[product]
name = "Probe"
version = "1.0"
[package]
compression = {compression}
data_from_file = {from_file}
[window]
taskbar_text = "TASKMARK"
title = "TITLEMRK"
[install]
registry_text = "REG2MARK"
[pages]
greeting_link = "https://link.mark/"
[strings]
13 = "{string13}"
[[files]]
source = "payload"
"""


def after(block, marker, skip=0):
    return block.index(marker) + len(marker) + skip


# Settings damage: the offset of a value in the inflated block, and its new bytes.
def settings_patch(locate, value):
    def damage(inst):
        block = bytearray(inst.settings())
        at = locate(bytes(block))
        block[at:at + len(value)] = value
        inst.set_settings(bytes(block))
    return damage


def step_time(b):  # field 7: after taskbar text, title, size (f64), position (u32)
    return after(b, b"TASKMARK\0") + len("TITLEMRK\0".encode("utf-16-le")) + 8 + 4


def replace(old, new):
    def damage(inst):
        inst.set_settings(inst.settings().replace(old, new))
    return damage


def checksum_only(inst):
    # The block changes, its key (also its mask) stays.
    inst.set_settings(inst.settings().replace(b"TASKMARK", b"TASKMARX"), key=inst.field("settings_key"))


def header(name, value):
    def damage(inst):
        inst.set_u32(inst.header_field(name), value)
    return damage


def first_size_too_large(inst):
    inst.set_u32(inst.sizes_offset(), 0x40000001)


def rename_section(inst):
    inst.data[inst.entry + 5] = ord("q")


def other_version(inst):
    inst.data[inst.raw + 9] = ord("7")


def no_raw_offset(inst):
    inst.set_u32(inst.entry + 20, 0)


def magic(inst):
    inst.data[inst.raw] ^= 1


def heap_commit(inst):
    # A header value covered by the image checksum that the loader does not mind.
    inst.set_u32(inst.pe + 108, inst.u32(inst.pe + 108) + 0x1000)


def section_beyond_file(inst):
    inst.set_u32(inst.entry + 16, inst.u32(inst.entry + 16) + inst.u32(inst.pe + 60))
    inst.refresh_image_checksum()


def package_length_short(inst):
    inst.set_u32(inst.header_field("package_length"), inst.field("package_length") - 1)


def data_checksum(inst):
    inst.set_u32(inst.header_field("data_checksum"), inst.field("data_checksum") + 1)


def chunk(change, refresh_chunk=False):
    def damage(inst):
        at = inst.chunks()[0]
        change(inst, at)
        if refresh_chunk:
            inst.refresh_chunk(at)
        inst.refresh_data()
    return damage


def first_record(inst, at):
    """File offset of the first record's name (stored chunks)."""
    return at + 8 + 4


def empty_name(inst, at):
    inst.data[first_record(inst, at)] = 0


def kind_2(inst, at):
    name = first_record(inst, at)
    inst.set_u32(inst.data.index(0, name) + 1, 2)


def content_checksum(inst, at):
    length = inst.u32(at + 8)
    inst.data[at + 8 + 4 + length - 1] ^= 1


def settings_bomb(inst):
    # A few hundred KiB stored, past 128 MiB inflated: more than the builder
    # ever writes, and more than a 32-bit installer should try to hold.
    block = inst.settings()
    inst.set_settings(block + bytes(128 * 1024 * 1024), key=0x5A17C0DE)


def trailing_signature(path):
    with open(path, "ab") as f:
        f.write(b"SIGNATURE")


# (what, expected code or message start, variant, damage, string 13 read by then)
CASES = [
    ("no package", "This program performs installations and uninstallations.", "base", rename_section, False),
    ("other version", "The installer version (31.0.6) does not match the version of Keelhold Setup (31.0.7).",
     "base", other_version, False),
    ("raw offset 0", 9, "base", no_raw_offset, False),
    ("magic", 20, "base", magic, False),
    ("settings size 0", 22, "base", header("settings_size", 0), False),
    ("negative package length", 45, "base", header("package_length", 0x80000000), False),
    ("negative file count", 27, "base", header("file_count", 0xFFFFFFFF), False),
    ("negative data length", 29, "base", header("data_length", 0x80000000), False),
    ("file size above 1 GiB", 28, "base", first_size_too_large, False),
    ("step time 10000", 19, "base", settings_patch(step_time, struct.pack("<H", 10000)), False),
    ("settings checksum", 25, "base", checksum_only, False),
    ("settings inflate past 128 MiB", 47, "base", settings_bomb, False),
    ("bitmap size 101", 39, "base", settings_patch(lambda b: after(b, b"REG2MARK\0"), struct.pack("<I", 101)), False),
    ("21 licence texts", 24, "base",
     settings_patch(lambda b: after(b, b"https://link.mark/"), struct.pack("<I", 21)), False),
    ("21 readme texts", 26, "base",
     settings_patch(lambda b: after(b, b"https://link.mark/", 4), struct.pack("<I", 21)), False),
    ("no deletion sentinel", 38, "base", replace(b"~~THE END~~\0", b"~~THE ENX~~\0"), False),
    ("1001 associations", 36, "base",
     settings_patch(lambda b: after(b, b"~~THE END~~\0"), struct.pack("<I", 1001)), False),
    ("1001 shortcuts", 48, "base",
     settings_patch(lambda b: after(b, b"~~THE END~~\0", 4), struct.pack("<I", 1001)), False),
    ("1001 uninstall values", 37, "base",
     settings_patch(lambda b: after(b, b"~~THE END~~\0", 15), struct.pack("<I", 1001)), False),
    ("no closing sentinel", 41, "base", replace(b"~~THE~END~~\0", b"~~THE~ENX~~\0"), False),
    ("no language", 30, "base", settings_patch(lambda b: after(b, b"~~THE~END~~\0"), b"\0"), False),
    ("no string", 31, "base", settings_patch(lambda b: after(b, b"~~THE~END~~\0", 1), struct.pack("<I", 0)), False),
    ("end mark", 32, "base", settings_patch(lambda b: len(b) - 4, struct.pack("<I", 0)), True),
    ("uninstaller name climbs out", 49, "base", replace(b"\0Uninstall.exe\0", b"\0..\\..\\windows\\x.exe\0"), True),
    ("empty uninstaller name", 49, "base", replace(b"\0Uninstall.exe\0", b"\0\0"), True),
    ("image checksum", 40, "base", heap_commit, True),
    ("section beyond the file", 42, "base", section_beyond_file, True),
    ("package length short", 46, "base", package_length_short, True),
    ("bytes after a data-from-file section", 46, "from_file", None, True),
    ("data checksum", 55, "base", data_checksum, True),
    ("empty chunk", 61, "base", chunk(lambda inst, at: inst.set_u32(at, 0)), True),
    ("chunk checksum", 62, "base", chunk(lambda inst, at: inst.data.__setitem__(at + 9, inst.data[at + 9] ^ 1)), True),
    ("chunk longer than the data", 63, "base", chunk(lambda inst, at: inst.set_u32(at, 0x7FFFFFFF)), True),
    ("empty file name", 70, "stored", chunk(empty_name, refresh_chunk=True), True),
    ("file kind 2", 110, "stored", chunk(kind_2, refresh_chunk=True), True),
    ("content checksum", 100, "stored", chunk(content_checksum, refresh_chunk=True), True),
]

# Both architectures for a few; every case in the 32-bit prefix.
WIN64_CASES = {"magic", "settings checksum", "end mark", "data checksum", "content checksum"}
# The installer program itself, for the damage its start-up meets.
RUNTIME_CASES = {"no package", "other version", "magic", "settings checksum", "settings inflate past 128 MiB",
                 "21 licence texts", "end mark", "uninstaller name climbs out", "empty uninstaller name",
                 "image checksum"}


class CorruptPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(prefix="kh-corrupt-"))
        payload = cls.tmp / "payload"
        payload.mkdir()
        (payload / "readme.txt").write_text("hello\n")
        (payload / "data.bin").write_bytes(bytes(range(256)) * 64)
        builder = host_build() / "bin" / "keelhold-build"
        cls.installers = {}
        for variant, compression, from_file in (("base", "true", "false"), ("stored", "false", "false"),
                                                ("from_file", "true", "true"), ("runtime", "true", "false")):
            for own_words in (True, False):
                manifest = cls.tmp / f"{variant}-{own_words}.toml"
                manifest.write_text(MANIFEST.format(compression=compression, from_file=from_file,
                                                    string13=OWN_WORDS if own_words else ""))
                out = cls.tmp / f"{variant}-{own_words}.exe"
                runtime = "keelhold-setup.exe" if variant == "runtime" else "package_probe.exe"
                subprocess.run([str(builder), "build", str(manifest), "-o", str(out), "--runtime",
                                str(program(runtime)), "--quiet"], check=True)
                cls.installers[variant, own_words] = out

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def damaged(self, variant, own_words, damage, name):
        path = self.tmp / f"case-{variant}-{name.replace(' ', '_')}-{own_words}.exe"
        if damage is None:
            shutil.copy(self.installers[variant, own_words], path)
            trailing_signature(path)
            return path
        inst = Installer(self.installers[variant, own_words].read_bytes())
        damage(inst)
        path.write_bytes(inst.bytes())
        return path

    def expected(self, code, own_words, strings_read):
        if isinstance(code, str):
            return code
        if own_words and strings_read:
            return OWN_WORDS.replace("%d", str(code))
        return f"Error code: {code}"

    def check(self, prefix, path, code, own_words, strings_read):
        """The failure text of one run, or None."""
        exe = prefix.copy_in(path, f"C:\\users\\Public\\{path.name}")
        run = prefix.run(exe, timeout=60)
        messages = run.messages()
        if run.timed_out or run.exit_code != (0 if code is None else 1):
            return f"exit {run.exit_code}, timed out {run.timed_out}\n{run.dump()}"
        if code is None:
            return None if not messages else f"unexpected messages {messages}"
        if len(messages) != 1:
            return f"messages {messages}"
        want = self.expected(code, own_words, strings_read)
        if isinstance(code, int) and not (own_words and strings_read):
            ok = messages[0].startswith(BUILT_IN) and messages[0].endswith(want)
        else:
            ok = messages[0].startswith(want)
        return None if ok else f"message {messages[0]!r}, wanted {want!r}"

    def run_groups(self, groups):
        """Runs (arch, [(label, path, code, own_words, strings_read)]) groups in
        parallel, one prefix each; returns the failures."""
        def work(group):
            arch, runs = group
            failures = []
            with Prefix(arch) as prefix:
                for label, path, code, own_words, strings_read in runs:
                    failure = self.check(prefix, path, code, own_words, strings_read)
                    if failure:
                        failures.append(f"{arch} {label}: {failure}")
            return failures
        with ThreadPoolExecutor(len(groups)) as pool:
            return [f for result in pool.map(work, groups) for f in result]

    def test_sound_packages_read_to_the_end(self):
        runs = [(f"{variant} {own_words}", path, None, own_words, False)
                for (variant, own_words), path in sorted(self.installers.items()) if variant != "runtime"]
        self.assertEqual(self.run_groups([("win32", runs)]), [])

    def test_a_report_that_cannot_be_shown_is_recorded(self):
        # A session that can make no window (Wine's desktop started without a
        # display): the box never appears; after its tries the report goes to
        # the user's Temp folder with its code, and the run still ends with 1.
        path = self.damaged("runtime", False, magic, "magic no desktop")
        with Prefix(ARCHS[0]) as prefix:
            exe = prefix.copy_in(path, f"C:\\users\\Public\\{path.name}")
            record = f"C:\\users\\{prefix.user}\\Temp\\Keelhold Setup Error.LOG"
            prefix.shutdown()
            with_display = prefix.env
            prefix.env = {k: v for k, v in with_display.items() if k != "DISPLAY"}
            try:
                run = prefix.run(exe, "/a", timeout=60)
            finally:
                prefix.shutdown()
                prefix.env = with_display
            self.assertEqual((run.exit_code, run.timed_out), (1, False), run.dump())
            text = prefix.read_text(record, encoding="utf-8")
            self.assertTrue(text.startswith("Error\r\n\r\n" + BUILT_IN), text)
            self.assertTrue(text.rstrip().endswith("Error code: 20"), text)
            # Where the box can appear, nothing is recorded.
            prefix.host_path(record).unlink()
            run = prefix.run(exe, "/a", timeout=60)
            self.assertEqual(len(run.messages()), 1, run.dump())
            self.assertFalse(prefix.exists(record))

    def test_each_damage_shows_its_report_and_exits_1(self):
        runs = {"win32": [], "win64": []}
        for name, code, variant, damage, strings_read in CASES:
            # Before the string table is read both installers show the built-in text.
            for own_words in ((True, False) if strings_read else (True,)):
                path = self.damaged(variant, own_words, damage, name)
                entry = (f"{name} (string 13 {'set' if own_words else 'empty'})", path, code, own_words, strings_read)
                runs["win32"].append(entry)
                if name in WIN64_CASES:
                    runs["win64"].append(entry)
                if name in RUNTIME_CASES and variant == "base":
                    path = self.damaged("runtime", own_words, damage, name)
                    runs["win64"].append((f"installer: {entry[0]}", path) + entry[2:])
        half = len(runs["win32"]) // 2
        groups = [("win32", runs["win32"][:half]), ("win32", runs["win32"][half:]), ("win64", runs["win64"])]
        failures = self.run_groups(groups)
        self.assertEqual(failures, [], "\n\n".join(failures))


if __name__ == "__main__":
    unittest.main()

"""Shared pieces of the installation scenarios: payload generation, expected
Install.LOG blocks, building and inspecting installers."""

import contextlib
import os
import random
import re
import struct
import subprocess
import tempfile
import time
from pathlib import Path

import manifests

SEPARATOR = b"\r\n\r\n" + b"*" * 46 + b"\r\n"
DATE_LINE = re.compile(rb"Install date: \d{1,2}-[A-Z][a-z]{2}-\d{4} \d{1,2}:\d{2}:\d{2}[ap]\r\n")


def make_tree(root, count, seed=1, depth=3):
    """count files spread over nested folders; returns {relative path: bytes}."""
    rng = random.Random(seed)
    files = {}
    for i in range(count):
        parts = [f"level{d}_{rng.randint(0, 3)}" for d in range(rng.randint(0, depth))]
        rel = "/".join(parts + [f"file{i:03d}.dat"])
        data = f"file {i}\n".encode() * rng.randint(0, 40) + rng.randbytes(rng.randint(0, 300))
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        # Whole seconds: the package keeps seconds, file systems keep more.
        stamp = 1_600_000_000 + rng.randint(0, 100_000_000)
        os.utime(path, (stamp, stamp))
        files[rel] = data
    return files


def can_mount():
    """Whether this user can mount a small tmpfs (root), for full-disk scenarios."""
    if os.geteuid() != 0:
        return False
    probe = Path(tempfile.mkdtemp(prefix="kh-mount-"))
    try:
        ok = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", str(probe)],
                            capture_output=True).returncode == 0
        if ok:
            subprocess.run(["umount", str(probe)], check=True)
        return ok
    finally:
        probe.rmdir()


def language_string(number):
    """A language string as the scenario manifests set it."""
    return manifests.STRINGS[str(number)]


def ansi(text):
    return text.encode("cp1252", errors="replace")


def expected_block(product, install_dir, version, body, closing, os_line, reinstall=False, type_line=True,
                   old_version=None):
    """One Install.LOG block with the date line left as a placeholder."""
    out = b"Installation log for: " + ansi(product) + b"\r\n"
    out += b"<date>\r\n"
    if type_line:
        out += b"Install type: " + (b"Reinstall" if reinstall else b"New") + b"\r\n"
    out += b"Install location: " + ansi(install_dir) + b"\r\n"
    out += b"Installer version: 31.0.6\r\n"
    if version:
        out += b"Product version: " + ansi(version) + b"\r\n"
    if old_version:
        out += b"Overwriting version: " + ansi(old_version) + b"\r\n"
    out += os_line + b"\r\n\r\n"
    out += body + b"\r\n" + closing
    return out


def mask_dates(log):
    return DATE_LINE.sub(b"<date>\r\n", log)


def os_line_of(log):
    m = re.search(rb"Operating system: Windows [^\r\n]+", log)
    assert m, log[:400]
    return m.group(0)


def temp_files(prefix):
    """The files of the user's temporary folder (the running log lives there)."""
    temp = prefix.host_path(f"C:\\users\\{prefix.user}\\Temp")
    if not temp.exists():
        return set()
    return {p.name for p in temp.iterdir()}


def installer_in(prefix, installer, name="setup.exe"):
    return prefix.copy_in(installer, f"C:\\installers\\{name}")


def run_installer(prefix, exe_win, args=("/a",), plan=(), timeout=120):
    start = time.monotonic()
    run = prefix.run(exe_win, list(args), plan=plan, timeout=timeout)
    run.seconds = time.monotonic() - start
    return run


def pe_checksum_field(exe):
    """(stored, computed) PE file checksum of a program: the stored one fits when they agree."""
    field = struct.unpack_from("<I", exe, 0x3C)[0] + 24 + 64
    stored = struct.unpack_from("<I", exe, field)[0]
    data = exe[:field] + b"\0\0\0\0" + exe[field + 4:]
    if len(data) % 2:
        data += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return stored, ((total & 0xFFFF) + (total >> 16) + len(exe)) & 0xFFFFFFFF


def package_checksum(data):
    """The package's additive checksum (the reader's algorithm 6)."""
    if not data:
        return 2044902557
    total = 2044902557
    whole = len(data) // 4 * 4
    for (word,) in struct.iter_unpack("<I", data[:whole]):
        total = (total + word) & 0xFFFFFFFF
    for b in data[whole:]:
        total = (total + (b - 256 if b >= 128 else b)) & 0xFFFFFFFF
    return (total + len(data)) & 0xFFFFFFFF


def patch_data_area(exe, old, new):
    """Replaces the first occurrence of old by new (same length) in the item
    stream of an installer built without compression and cipher, and repairs
    the chunk and data-area checksums, so that only what the record itself
    says has changed: its fields, or its content against its own checksum."""
    assert len(old) == len(new)
    pe = struct.unpack_from("<H", exe, 0x3C)[0]
    sections = struct.unpack_from("<H", exe, pe + 6)[0]
    table = pe + 24 + struct.unpack_from("<H", exe, pe + 20)[0]
    base = None
    for i in range(sections):
        entry = table + 40 * i
        if exe[entry:entry + 8].rstrip(b"\0") == b".setup":
            base = struct.unpack_from("<I", exe, entry + 20)[0]
    assert base is not None, "no .setup section"
    flags2, settings_size = struct.unpack_from("<II", exe, base + 11)
    assert not flags2 & 0x1000, "enciphered package"
    count = struct.unpack_from("<I", exe, base + 31)[0]
    data_length = struct.unpack_from("<I", exe, base + 35)[0]
    data_start = base + 43 + 4 * count + settings_size
    pos = data_start
    while pos < data_start + data_length:
        length = struct.unpack_from("<I", exe, pos)[0]
        stored = pos + 8
        hit = exe.find(old, stored, stored + length)
        if hit >= 0:
            exe[hit:hit + len(new)] = new
            struct.pack_into("<I", exe, pos + 4, package_checksum(bytes(exe[stored:stored + length])))
            struct.pack_into("<I", exe, base + 39, package_checksum(bytes(exe[data_start:data_start + data_length])))
            return
        pos = stored + length
    raise AssertionError(f"{old!r} not found in the data area")


@contextlib.contextmanager
def small_drive(prefix, letter="q", size="1m"):
    """A tmpfs of that size as drive letter: of the prefix; yields its host
    folder. The prefix's processes end before it is unmounted."""
    mount = prefix.root / f"{letter}-drive"
    mount.mkdir()
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", str(mount)], check=True)
    try:
        os.symlink(mount, prefix.path / "dosdevices" / f"{letter}:")
        yield mount
    finally:
        prefix.shutdown()
        subprocess.run(["umount", "-l", str(mount)])

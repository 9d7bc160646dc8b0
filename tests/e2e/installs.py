"""Shared pieces of the installation scenarios: payload generation, expected
Install.LOG blocks, building and inspecting installers."""

import json
import os
import random
import re
import subprocess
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


def inspect(installer):
    proc = subprocess.run([str(manifests.builder()), "inspect", "--json", str(installer)],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, check=True)
    return json.loads(proc.stdout)


def language_string(info, number):
    """String number of the first language from inspect's JSON."""
    table = info["strings"]
    entry = table[number] if isinstance(table, list) else table[str(number)]
    if isinstance(entry, list):
        entry = entry[0]
    if isinstance(entry, dict):
        entry = next(iter(entry.values()))
    return entry


def ansi(text):
    return text.encode("cp1252", errors="replace")


def expected_block(product, install_dir, version, body, closing, os_line, reinstall=False, type_line=True):
    """One Install.LOG block with the date line left as a placeholder."""
    out = b"Installation log for: " + ansi(product) + b"\r\n"
    out += b"<date>\r\n"
    if type_line:
        out += b"Install type: " + (b"Reinstall" if reinstall else b"New") + b"\r\n"
    out += b"Install location: " + ansi(install_dir) + b"\r\n"
    out += b"Installer version: 31.0.6\r\n"
    if version:
        out += b"Product version: " + ansi(version) + b"\r\n"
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

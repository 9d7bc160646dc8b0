#!/usr/bin/env python3
"""Where the runtime's bytes go: links keelhold-setup.exe of a built Windows
tree once more, with symbols and a map file, and prints its sections, the
bytes each library member (or, without link-time optimisation, each object of
ours) brings, and the largest functions. Not a test: it prints figures.

    bench/runtime_breakdown.py [--tree build/windows] [--top 40]

With link-time optimisation all of our code is one object (shown as "our
code"); the functions list then tells the pieces apart. Configure a tree with
-DKH_RUNTIME_LTO=OFF to see our code by source file.
"""

import argparse
import collections
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

PREFIX = "i686-w64-mingw32-"


def link_with_map(tree, out_dir):
    """The tree's link command for keelhold-setup, unstripped, with a map."""
    commands = (tree / "CMakeFiles" / "keelhold-setup.dir" / "link.txt").read_text().splitlines()
    link = shlex.split(commands[-1])
    exe, map_file = out_dir / "keelhold-setup.exe", out_dir / "keelhold-setup.map"
    args = []
    skip = False
    for a in link:
        if skip:
            skip = False
            args.append(str(exe))
            continue
        if a == "-s":
            continue
        if a == "-o":
            skip = True
        args.append(a)
    args.append(f"-Wl,-Map,{map_file}")
    subprocess.run(args, cwd=tree, check=True)
    return exe, map_file


def sections(exe):
    out = subprocess.run([PREFIX + "objdump", "-h", str(exe)], capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        p = line.split()
        if len(p) > 3 and p[0].isdigit():
            rows.append((p[1], int(p[2], 16)))
    return rows


def members(map_file):
    """Bytes per (output section, input file) from the map's memory layout."""
    lines = map_file.read_text(errors="replace").splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith("Linker script and memory map"))
    entry = re.compile(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
    sizes, out_section = collections.Counter(), None
    i = start
    while i < len(lines):
        line = lines[i]
        head = re.match(r"^(\.\w+)\s", line)
        if head:
            out_section = head.group(1)
        if re.match(r"^ \S+\s*$", line) and i + 1 < len(lines):  # name on a line of its own
            line += lines[i + 1]
            i += 1
        m = entry.match(line)
        if m and out_section and not out_section.startswith(".debug"):
            source = m.group(4).strip()
            source = re.sub(r"^.*/tmp/\w+\.ltrans\d+\.ltrans\.o$", "our code (one LTO object)", source)
            source = re.sub(r"^.*/", "", source)
            sizes[(out_section, source)] += int(m.group(3), 16)
        i += 1
    return sizes


def functions(exe):
    """Functions by size: the distance to the next symbol of the image."""
    out = subprocess.run([PREFIX + "nm", "-n", "-C", str(exe)], capture_output=True, text=True, check=True).stdout
    syms = []
    for line in out.splitlines():
        p = line.split(None, 2)
        if len(p) == 3 and p[1] in "tTrRdDbB":
            syms.append((int(p[0], 16), p[1], p[2]))
    sized = [(b[0] - a[0], a[2]) for a, b in zip(syms, syms[1:]) if a[1] in "tT"]
    return sorted(sized, reverse=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tree", default="build/windows")
    parser.add_argument("--top", type=int, default=40)
    args = parser.parse_args()
    tree = Path(args.tree).resolve()
    with tempfile.TemporaryDirectory() as tmp:
        exe, map_file = link_with_map(tree, Path(tmp))
        shipped = tree / "bin" / "keelhold-setup.exe"
        print(f"shipped {shipped}: {shipped.stat().st_size:,} bytes\n\nsections (unstripped image)")
        for name, size in sections(exe):
            if not name.startswith(".debug"):
                print(f"  {name:10} {size:9,}")
        print("\nbytes by input (sections other than debug information)")
        by_input = collections.Counter()
        for (section, source), size in members(map_file).items():
            by_input[source] += size
        for source, size in by_input.most_common(args.top):
            print(f"  {size:9,}  {source}")
        print("\nlargest functions")
        for size, name in functions(exe)[: args.top]:
            print(f"  {size:7,}  {name[:150]}")


if __name__ == "__main__":
    sys.exit(main())

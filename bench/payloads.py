"""The benchmark payloads, generated deterministically: the same name always
gives the same bytes, so runs on different days compare.

Contents compress like real programs: half random bytes, half repeated text.
"""

import random
from pathlib import Path

MB = 1024 * 1024

# name: list of groups (file count, (smallest, largest) size, folder count)
PAYLOADS = {
    "1 x 140 B": [(1, (140, 140), 1)],
    "1k x 140 B": [(1000, (140, 140), 100)],
    "16k x 140 B": [(16000, (140, 140), 100)],
    "2020 files 414 MB": [(2000, (1024, 8192), 280), (20, (20 * MB, 20 * MB), 1)],
    "4 x 200 MB": [(4, (200 * MB, 200 * MB), 1)],
}

WORDS = b"keelhold setup installs products quickly and leanly "


def content(rng, n):
    half = n // 2
    return rng.randbytes(half) + (WORDS * (n // len(WORDS) + 1))[: n - half]


def generate(root, name, seed=5):
    """Writes the payload under root unless a complete copy is already there;
    returns the number of files."""
    root = Path(root)
    groups = PAYLOADS[name]
    total = sum(files for files, _, _ in groups)
    marker = root.parent / (root.name + ".complete")  # beside it: not a payload file
    if marker.exists():
        return total
    rng = random.Random(seed)
    root.mkdir(parents=True, exist_ok=True)
    for g, (files, size, folders) in enumerate(groups):
        for i in range(files):
            folder = root / f"g{g}" / f"dir{i % folders:03d}"
            folder.mkdir(parents=True, exist_ok=True)
            (folder / f"file{i:05d}.bin").write_bytes(content(rng, rng.randint(*size)))
    marker.write_text("")
    return total


def folders_of(root):
    """Every folder that holds payload files, sorted."""
    return sorted({p.parent for p in Path(root).rglob("*.bin")})

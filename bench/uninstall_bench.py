#!/usr/bin/env python3
"""Uninstall benchmark: keelhold-setup's uninstaller against NSIS's, side by
side under one Wine, on the payloads of the install benchmark.

Both products are built from the same files; NSIS's uninstaller deletes file
by file and removes each folder when empty, as ours does. Each run installs
both products (not timed), then times the silent uninstallation from start to
exit: ours through its QuietUninstallString, NSIS's with /S and "_?=" (so that
it runs in place instead of copying itself away and returning at once). Our
self-removal batch, which deletes the uninstaller after the process has
ended, is not part of the time. Reported: medians and the ratio ours/NSIS.

    bench/uninstall_bench.py [--runs N] [--arch win32|win64] [--only TEXT]

Not a test: it measures; it asserts nothing but that both products are gone.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

BENCH = Path(__file__).resolve().parent
sys.path.insert(0, str(BENCH))

from install_bench import PAYLOADS, generate_payload, timed_run  # noqa: E402
import harness  # noqa: E402
import manifests  # noqa: E402

OURS_DIR = "C:\\bench\\ours"
NSIS_DIR = "C:\\bench\\nsis"


def nsis_script(payload, out_exe):
    folders = sorted({p.parent for p in payload.rglob("*") if p.is_file()})
    lines = ['Name "Bench"', f'OutFile "{out_exe}"', f'InstallDir "{NSIS_DIR}"', "SetCompressor zlib",
             "SilentInstall silent", "SilentUnInstall silent", "RequestExecutionLevel admin", 'Section "main"']
    for folder in folders:
        rel = folder.relative_to(payload)
        target = "$INSTDIR" + ("" if str(rel) == "." else "\\" + str(rel).replace("/", "\\"))
        lines += [f'SetOutPath "{target}"', f'File "{folder}/*.bin"']
    lines += ['WriteUninstaller "$INSTDIR\\uninst.exe"', "SectionEnd", 'Section "Uninstall"']
    for path in sorted(p for p in payload.rglob("*") if p.is_file()):
        lines.append(f'Delete "$INSTDIR\\{str(path.relative_to(payload)).replace("/", chr(92))}"')
    lines.append('Delete "$INSTDIR\\uninst.exe"')
    for folder in sorted(folders, key=lambda f: -len(str(f))):
        rel = folder.relative_to(payload)
        lines.append('RMDir "$INSTDIR' + ("" if str(rel) == "." else "\\" + str(rel).replace("/", "\\")) + '"')
    lines += ['RMDir "$INSTDIR"', "SectionEnd"]
    return "\n".join(lines) + "\n"


def build_nsis(payload, work):
    out = work / "nsis-setup.exe"
    script = work / "bench-uninstall.nsi"
    script.write_text(nsis_script(payload, out))
    subprocess.run(["makensis", "-V1", str(script)], check=True)
    return out


def build_ours(payload, work):
    manifest = manifests.write_manifest(work / "bench-uninstall.toml", payload, product="Bench",
                                        default_dir=OURS_DIR, always_log=False)
    return manifests.build(manifest, work / "keelhold-setup.exe")


def files_left(prefix, win_dir):
    """Files left behind, beside NSIS's uninstaller, which cannot delete
    itself when run in place."""
    root = prefix.host_path(win_dir)
    if not root.exists():
        return 0
    return sum(1 for p in root.rglob("*") if p.is_file() and p.name != "uninst.exe")


def settle(prefix):
    """Lets our self-removal batch finish before the next install."""
    deadline = time.monotonic() + 30
    while prefix.exists(OURS_DIR) and time.monotonic() < deadline:
        time.sleep(0.5)


def bench_payload(name, spec, args, root):
    work = root / name.replace(" ", "_")
    payload = work / "payload"
    generate_payload(payload, **spec)
    nsis_exe, ours_exe = build_nsis(payload, work), build_ours(payload, work)
    times = {"ours": [], "nsis": []}
    with harness.Prefix(args.arch) as prefix:
        ours_win = prefix.copy_in(ours_exe, "C:\\bench\\keelhold-setup.exe")
        nsis_win = prefix.copy_in(nsis_exe, "C:\\bench\\nsis-setup.exe")
        for _ in range(args.runs):
            timed_run(prefix, ours_win, ["/a"])
            wall, _ = timed_run(prefix, OURS_DIR + "\\Uninstall.exe", ["/a", "/u:Bench"])
            times["ours"].append(wall)
            settle(prefix)
            timed_run(prefix, nsis_win, ["/S", f"/D={NSIS_DIR}"])
            wall, _ = timed_run(prefix, NSIS_DIR + "\\uninst.exe", ["/S", f"_?={NSIS_DIR}"])
            times["nsis"].append(wall)
            left = files_left(prefix, OURS_DIR), files_left(prefix, NSIS_DIR)
            if any(left):
                raise SystemExit(f"{name}: files left after uninstalling (ours {left[0]}, nsis {left[1]})")
    return {who: statistics.median(runs) for who, runs in times.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", help="run only the payloads whose name contains this text")
    parser.add_argument("--arch", default="win32", choices=harness.ARCHS)
    args = parser.parse_args()
    if "DISPLAY" not in os.environ:
        os.execvp("xvfb-run", ["xvfb-run", "-a", sys.executable, *sys.argv])
    root = Path(tempfile.mkdtemp(prefix="kh-uninstall-bench-"))
    version = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    print(f"Wine {version}, {args.arch} prefix, median of {args.runs} runs\n")
    header = f"{'payload':<20} {'ours s':>8} {'nsis s':>8} {'ratio':>7}"
    print(header)
    print("-" * len(header))
    try:
        for name, spec in PAYLOADS.items():
            if args.only and args.only not in name:
                continue
            t = bench_payload(name, spec, args, root)
            print(f"{name:<20} {t['ours']:>8.2f} {t['nsis']:>8.2f} {t['ours'] / t['nsis']:>7.2f}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

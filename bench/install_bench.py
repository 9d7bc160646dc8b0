#!/usr/bin/env python3
"""Install benchmark: keelhold-setup against NSIS, side by side under one Wine.

For each generated payload (many small files; few large ones) both installers
are built from the same files (keelhold-build and makensis, zlib in both),
then each is run silently into a fresh folder of the same Wine prefix, several
times, alternating. Reported: wall time from start to exit and peak resident
memory of the installer process, medians, and the ratio ours/NSIS.

    bench/install_bench.py [--runs N] [--arch win32|win64] [--keep DIR]

Not a test: it measures; it asserts nothing but that both installs completed.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "support"))

import harness  # noqa: E402
import manifests  # noqa: E402

PAYLOADS = {
    "2000 small files": dict(files=2000, size=(512, 16384), folders=40),
    "20 files of 20 MB": dict(files=20, size=(20 * 1024 * 1024, 20 * 1024 * 1024), folders=1),
}


def generate_payload(root, files, size, folders, seed=5):
    """Deterministic content that compresses like real programs: half random
    bytes, half repeated text."""
    rng = random.Random(seed)
    root.mkdir(parents=True)
    words = b"keelhold setup installs products quickly and leanly "
    for i in range(files):
        folder = root / f"dir{i % folders:02d}" if folders > 1 else root
        folder.mkdir(exist_ok=True)
        n = rng.randint(*size)
        half = n // 2
        data = rng.randbytes(half) + (words * (n // len(words) + 1))[: n - half]
        (folder / f"file{i:04d}.bin").write_bytes(data)


def nsis_script(payload, out_exe):
    lines = [
        'Name "Bench"',
        f'OutFile "{out_exe}"',
        'InstallDir "C:\\bench\\nsis"',
        "SetCompressor zlib",
        "SilentInstall silent",
        "RequestExecutionLevel admin",
        'Section "main"',
    ]
    for folder in sorted({p.parent for p in payload.rglob("*") if p.is_file()}):
        rel = folder.relative_to(payload)
        target = "$INSTDIR" + ("" if str(rel) == "." else "\\" + str(rel).replace("/", "\\"))
        lines.append(f'SetOutPath "{target}"')
        lines.append(f'File "{folder}/*.bin"')
    lines.append("SectionEnd")
    return "\n".join(lines) + "\n"


def build_nsis(payload, work):
    out = work / "nsis-setup.exe"
    script = work / "bench.nsi"
    script.write_text(nsis_script(payload, out))
    start = time.monotonic()
    subprocess.run(["makensis", "-V1", str(script)], check=True)
    return out, time.monotonic() - start


def build_ours(payload, work, data_from_file, progress_window=False):
    out = work / "keelhold-setup.exe"
    manifest = manifests.write_manifest(work / "bench.toml", payload, product="Bench",
                                        default_dir="C:\\bench\\ours", always_log=False,
                                        progress_window=progress_window,
                                        sections={"package": {"data_from_file": data_from_file}})
    start = time.monotonic()
    manifests.build(manifest, out)
    return out, time.monotonic() - start


def timed_run(prefix, exe_win, args):
    """Wall time and peak RSS (KiB) of the Windows process, measured on the
    Linux side: `wine prog.exe` runs the program in the process it execs.
    Output goes to files, never pipes: Wine's services inherit the handles."""
    report = prefix.work / "time.txt"
    cmd = ["/usr/bin/time", "-o", str(report), "-f", "%e %M", "wine", exe_win, *args]
    start = time.monotonic()
    subprocess.run(cmd, env=prefix.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=900)
    wall = time.monotonic() - start
    _, peak_kib = report.read_text().strip().splitlines()[-1].split()
    return wall, int(peak_kib)


def clear(prefix, win_dir):
    shutil.rmtree(prefix.host_path(win_dir), ignore_errors=True)


def bench_payload(name, spec, args, root):
    work = root / name.replace(" ", "_")
    payload = work / "payload"
    generate_payload(payload, **spec)
    nsis_exe, nsis_build = build_nsis(payload, work)
    ours_exe, ours_build = build_ours(payload, work, args.data_from_file, args.progress_window)
    results = {"ours": [], "nsis": []}
    with harness.Prefix(args.arch) as prefix:
        ours_win = prefix.copy_in(ours_exe, "C:\\bench\\keelhold-setup.exe")
        nsis_win = prefix.copy_in(nsis_exe, "C:\\bench\\nsis-setup.exe")
        for _ in range(args.runs):
            clear(prefix, "C:\\bench\\ours")
            results["ours"].append(timed_run(prefix, ours_win, ["/a"]))
            clear(prefix, "C:\\bench\\nsis")
            results["nsis"].append(timed_run(prefix, nsis_win, ["/S", "/D=C:\\bench\\nsis"]))
        installed_ours = sum(1 for p in prefix.host_path("C:\\bench\\ours").rglob("*") if p.is_file())
        installed_nsis = sum(1 for p in prefix.host_path("C:\\bench\\nsis").rglob("*") if p.is_file())
    expected = spec["files"]
    if installed_ours < expected or installed_nsis < expected:
        raise SystemExit(f"{name}: incomplete install (ours {installed_ours}, nsis {installed_nsis}, "
                         f"expected {expected})")
    summary = {}
    for who, runs in results.items():
        summary[who] = (statistics.median(w for w, _ in runs), statistics.median(m for _, m in runs))
    sizes = {"ours": ours_exe.stat().st_size, "nsis": nsis_exe.stat().st_size}
    builds = {"ours": ours_build, "nsis": nsis_build}
    return summary, sizes, builds


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", help="run only the payloads whose name contains this text")
    parser.add_argument("--arch", default="win32", choices=harness.ARCHS)
    parser.add_argument("--keep", help="keep payloads and installers in this folder")
    parser.add_argument("--data-from-file", action="store_true",
                        help="our installer reads its data area from the file instead of the mapped image")
    parser.add_argument("--progress-window", action="store_true",
                        help="our installer shows its progress window (status line per file)")
    args = parser.parse_args()
    if "DISPLAY" not in os.environ:
        os.execvp("xvfb-run", ["xvfb-run", "-a", sys.executable, *sys.argv])
    root = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="kh-bench-"))
    root.mkdir(parents=True, exist_ok=True)
    print(f"Wine {subprocess.run(['wine', '--version'], capture_output=True, text=True).stdout.strip()}, "
          f"{args.arch} prefix, median of {args.runs} runs, data area "
          f"{'from the file' if args.data_from_file else 'from the mapped image'}\n")
    header = f"{'payload':<20} {'':<6} {'install s':>10} {'peak MiB':>9} {'size MiB':>9} {'build s':>8}"
    print(header)
    print("-" * len(header))
    try:
        for name, spec in PAYLOADS.items():
            if args.only and args.only not in name:
                continue
            summary, sizes, builds = bench_payload(name, spec, args, root)
            for who in ("ours", "nsis"):
                wall, peak = summary[who]
                print(f"{name:<20} {who:<6} {wall:>10.2f} {peak / 1024:>9.1f} {sizes[who] / 2**20:>9.1f} "
                      f"{builds[who]:>8.2f}")
            (ow, om), (nw, nm) = summary["ours"], summary["nsis"]
            print(f"{name:<20} {'ratio':<6} {ow / nw:>10.2f} {om / nm:>9.2f} "
                  f"{sizes['ours'] / sizes['nsis']:>9.2f} {builds['ours'] / builds['nsis']:>8.2f}\n")
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Install and uninstall benchmark: keelhold-setup against NSIS, side by side
under one Wine, with Wine's xcopy of the same tree as the copy floor.

For each payload (bench/payloads.py) both installers are built from the same
files (the release keelhold-build of build/release, and makensis, zlib in
both). Each run then, in one prefix and alternating who goes first:
installs ours and NSIS's silently into fresh folders, copies the tree with
xcopy, and uninstalls both. Reported: medians of wall time and of peak
memory (the process's peak resident set on the Linux side, mapped image
pages included, which is what Task Manager shows as peak working set), and
the ratios ours / NSIS; then the growth from 1,000 to 16,000 files.

    bench/bench.py [--runs N] [--arch win32|win64] [--only TEXT] [--keep DIR]

NSIS's uninstaller is one `RMDir /r "$INSTDIR"`, started with `_?=` unquoted
so that it removes in place instead of copying itself to Temp and returning
at once. Ours removes file by file from Uninstall.DAT; its self-removal batch,
which deletes the uninstaller after the process has ended, is not timed.

Not a test: it measures; it asserts only that every install and uninstall
completed.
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
REPO = BENCH.parent
RELEASE_HOST = REPO / "build" / "release"  # the builder users run; scripts/build makes it
os.environ.setdefault("KH_HOST_BUILD", str(RELEASE_HOST))  # before harness reads it
sys.path.insert(0, str(REPO / "tests" / "support"))

import harness  # noqa: E402
import manifests  # noqa: E402
from payloads import PAYLOADS, folders_of, generate  # noqa: E402

OURS_DIR = "C:\\bench\\ours"
NSIS_DIR = "C:\\bench\\nsis"
COPY_DIR = "C:\\bench\\xcopy"


def check_release_builder():
    if not (RELEASE_HOST / "bin" / "keelhold-build").exists():
        raise SystemExit(f"{RELEASE_HOST}/bin/keelhold-build is missing: run scripts/build")


def ensure_makensis():
    if shutil.which("makensis"):
        return
    subprocess.run(["apt-get", "install", "-y", "nsis"], check=True, stdout=subprocess.DEVNULL)


def win_rel(payload, folder):
    rel = folder.relative_to(payload)
    return "" if str(rel) == "." else "\\" + str(rel).replace("/", "\\")


def nsis_script(payload, out_exe):
    lines = ['Name "Bench"', f'OutFile "{out_exe}"', f'InstallDir "{NSIS_DIR}"', "SetCompressor zlib",
             "SilentInstall silent", "SilentUnInstall silent", "RequestExecutionLevel admin",
             'Section "main"']
    for folder in folders_of(payload):
        lines += [f'SetOutPath "$INSTDIR{win_rel(payload, folder)}"', f'File "{folder}/*.bin"']
    lines += ['WriteUninstaller "$INSTDIR\\uninst.exe"', "SectionEnd",
              'Section "Uninstall"', 'RMDir /r "$INSTDIR"', "SectionEnd"]
    return "\n".join(lines) + "\n"


def build_both(payload, work, args):
    nsis_exe, script = work / "nsis-setup.exe", work / "bench.nsi"
    script.write_text(nsis_script(payload, nsis_exe))
    start = time.monotonic()
    subprocess.run(["makensis", "-V1", str(script)], check=True, stdout=subprocess.DEVNULL)
    nsis_build = time.monotonic() - start
    ours_exe = work / "keelhold-setup.exe"
    sections = {"package": {"data_from_file": True}} if args.data_from_file else None
    manifest = manifests.write_manifest(work / "bench.toml", payload, product="Bench",
                                        default_dir=OURS_DIR, always_log=False,
                                        progress_window=args.progress_window, sections=sections)
    start = time.monotonic()
    manifests.build(manifest, ours_exe)
    ours_build = time.monotonic() - start
    return {"ours": (ours_exe, ours_build), "nsis": (nsis_exe, nsis_build)}


class Runner:
    """Runs Windows programs in one prefix, timing each from the Linux side:
    `wine prog.exe` runs the program in the process /usr/bin/time watches.
    Output goes to files, never pipes: Wine's services inherit the handles."""

    def __init__(self, prefix):
        self.prefix = prefix

    def run(self, exe_win, args):
        report = self.prefix.work / "time.txt"
        cmd = ["/usr/bin/time", "-o", str(report), "-f", "%e %M", "wine", exe_win, *args]
        start = time.monotonic()
        subprocess.run(cmd, env=self.prefix.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=1800)
        wall = time.monotonic() - start
        peak_kib = int(report.read_text().strip().splitlines()[-1].split()[1])
        return wall, peak_kib / 1024

    def clear(self, win_dir):
        shutil.rmtree(self.prefix.host_path(win_dir), ignore_errors=True)

    def file_count(self, win_dir):
        root = self.prefix.host_path(win_dir)
        return sum(1 for p in root.rglob("*.bin")) if root.exists() else 0

    def settle(self, win_dir, seconds=60):
        """Lets our self-removal batch end before the next run."""
        deadline = time.monotonic() + seconds
        while self.prefix.exists(win_dir) and time.monotonic() < deadline:
            time.sleep(0.2)


def one_round(r, exes, payload_win, expected, ours_first):
    """One install, copy and uninstall of each; returns {measure: value}."""
    out = {}
    order = ["ours", "nsis"] if ours_first else ["nsis", "ours"]
    for who in order:
        target = OURS_DIR if who == "ours" else NSIS_DIR
        r.clear(target)
        args = ["/a"] if who == "ours" else ["/S", f"/D={NSIS_DIR}"]
        out[f"install {who}"], out[f"peak {who}"] = r.run(exes[who], args)
        if r.file_count(target) != expected:
            raise SystemExit(f"{who}: {r.file_count(target)} of {expected} files installed")
    r.clear(COPY_DIR)
    out["xcopy"], _ = r.run("xcopy", ["/E", "/I", "/Q", "/Y", payload_win, COPY_DIR])
    r.clear(COPY_DIR)
    for who in order:
        if who == "ours":
            out["uninstall ours"], _ = r.run(OURS_DIR + "\\Uninstall.exe", ["/a", "/u:Bench"])
            left = r.file_count(OURS_DIR)
            r.settle(OURS_DIR)
        else:
            out["uninstall nsis"], _ = r.run(NSIS_DIR + "\\uninst.exe", ["/S", f"_?={NSIS_DIR}"])
            left = r.file_count(NSIS_DIR)
        if left:
            raise SystemExit(f"{who}: {left} files left after uninstalling")
    return out


def bench_payload(name, args, root):
    work = root / name.replace(" ", "_")
    work.mkdir(parents=True, exist_ok=True)
    payload = work / "payload"
    expected = generate(payload, name)
    built = build_both(payload, work, args)
    rounds = []
    with harness.Prefix(args.arch) as prefix:
        r = Runner(prefix)
        # The first program in a prefix starts Wine's services: not ours to pay.
        prefix.wine("cmd", "/c", "exit", check=False)
        exes = {who: prefix.copy_in(exe, f"C:\\bench\\{exe.name}") for who, (exe, _) in built.items()}
        for i in range(args.runs):
            rounds.append(one_round(r, exes, prefix.win_path(payload), expected, ours_first=i % 2 == 0))
    result = {key: statistics.median(rd[key] for rd in rounds) for key in rounds[0]}
    for who, (exe, seconds) in built.items():
        result[f"size {who}"] = exe.stat().st_size / 2**20
        result[f"build {who}"] = seconds
    return result


COLUMNS = [("install", "install s"), ("peak", "peak MiB"), ("uninstall", "uninstall s"),
           ("size", "size MiB"), ("build", "build s")]


def print_table(results):
    head = f"{'payload':<18} {'':<6}" + "".join(f"{title:>12}" for _, title in COLUMNS) + f"{'xcopy s':>10}"
    print(head)
    print("-" * len(head))
    for name, res in results.items():
        for who in ("ours", "nsis"):
            cells = "".join(f"{res[f'{key} {who}']:>12.2f}" for key, _ in COLUMNS)
            extra = f"{res['xcopy']:>10.2f}" if who == "ours" else ""
            print(f"{name:<18} {who:<6}{cells}{extra}")
        ratios = "".join(f"{res[f'{key} ours'] / res[f'{key} nsis']:>12.2f}" for key, _ in COLUMNS)
        print(f"{name:<18} {'ratio':<6}{ratios}{res['install ours'] / res['xcopy']:>10.2f}\n")
    small, large = results.get("1k x 140 B"), results.get("16k x 140 B")
    if small and large:
        print("growth 1k -> 16k files (x16 the work):")
        for who in ("ours", "nsis"):
            print(f"  {who}: install x{large[f'install {who}'] / small[f'install {who}']:.1f}, "
                  f"uninstall x{large[f'uninstall {who}'] / small[f'uninstall {who}']:.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", help="run only the payloads whose name contains this text")
    parser.add_argument("--arch", default="win64", choices=harness.ALL_ARCHS)
    parser.add_argument("--keep", help="keep payloads and installers in this folder (reused next time)")
    parser.add_argument("--progress-window", action="store_true",
                        help="our installer shows its progress window (NSIS's silent install shows none)")
    parser.add_argument("--data-from-file", action="store_true",
                        help="our package reads its data area from the end of the file")
    args = parser.parse_args()
    if "DISPLAY" not in os.environ:
        os.execvp("xvfb-run", ["xvfb-run", "-a", sys.executable, *sys.argv])
    ensure_makensis()
    check_release_builder()
    root = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="kh-bench-"))
    root.mkdir(parents=True, exist_ok=True)
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    load = os.getloadavg()
    print(f"{wine}, {args.arch} prefix, median of {args.runs} runs, load {load[0]:.1f} on "
          f"{os.cpu_count()} cores at the start", flush=True)
    results = {}
    try:
        for name in PAYLOADS:
            if args.only and args.only not in name:
                continue
            results[name] = bench_payload(name, args, root)
            print(f"  {name} done, load {os.getloadavg()[0]:.1f}", flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)
    print()
    print_table(results)


if __name__ == "__main__":
    main()

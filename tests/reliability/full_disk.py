"""Full disk, for install and uninstall, on a small tmpfs mounted as drive Q:
of the prefix (root only; the campaign says so and stops otherwise).

Install: the drive is sized to fill at points spread over the installation
(files, the uninstaller, Uninstall.DAT, Install.LOG); every run must end with
exit code 1, no crash or hang, and, where the log fitted, the failure entries.
Uninstall: a file held open makes the uninstaller keep and rewrite
Uninstall.DAT while the drive is kept full; once the space is back and the
file free, a second run removes the product. Prints the figures.

    python3 full_disk.py --jobs 4
"""

import errno
import os
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import manifests
from harness import program
from installs import can_mount
from workers import campaign_args, report, run_parallel, uninstall_command

PRODUCT = "Full Disk"
TARGET = "Q:\\Full Disk"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
WRITE_FAILED = manifests.STRINGS["31"].encode()
SUMMARY = b"*** FAILURE SUMMARY ***"
FILES = {f"data/part{i:02d}.bin": bytes([i]) * 96 * 1024 for i in range(16)}
FILES.update({f"small/note{i:02d}.txt": f"note {i}\n".encode() for i in range(30)})
# Sizes of the drive in KiB: from the first files to the last records.
DRIVE_SIZES_KB = (64, 400, 900, 1400, 1700, 2000, 2300, 2500, 2700, 3000)


class Drive:
    """A tmpfs of size_kb mounted and mapped as Q: of the prefix."""

    def __init__(self, prefix, size_kb):
        self.prefix = prefix
        self.mount = prefix.root / "q-drive"
        self.mount.mkdir(exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size_kb}k", "tmpfs", str(self.mount)], check=True)
        link = prefix.path / "dosdevices" / "q:"
        if link.is_symlink():
            link.unlink()
        os.symlink(self.mount, link)

    def close(self):
        self.prefix.shutdown()
        subprocess.run(["umount", "-l", str(self.mount)])


class Filler:
    """Keeps a drive full while it runs: whatever a deletion frees is taken."""

    def __init__(self, folder):
        self.path = Path(folder) / "filler.bin"
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.fill)

    def fill(self):
        # No pause between tries: a page that a truncation frees is taken
        # before the program that freed it can write into it again.
        with open(self.path, "ab", buffering=0) as f:
            for size in (1 << 20, 64 << 10, 4096, 1):
                try:
                    while True:
                        f.write(b"\0" * size)
                except OSError as e:
                    if e.errno != errno.ENOSPC:
                        raise
            page = b"\0" * 4096
            while not self.stop.is_set():
                try:
                    f.write(page)
                except OSError as e:
                    if e.errno != errno.ENOSPC:
                        raise

    def __enter__(self):
        self.thread.start()
        time.sleep(0.5)
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()
        self.path.unlink()


def build_product(work):
    payload = work / "payload"
    for rel, data in FILES.items():
        (payload / rel).parent.mkdir(parents=True, exist_ok=True)
        (payload / rel).write_bytes(data)
    manifest = manifests.write_manifest(work / "full.toml", payload, product=PRODUCT, default_dir=TARGET,
                                        sections={"package": {"compression": False}})
    return manifests.build(manifest, work / "full-setup.exe")


def install(prefix, installer):
    exe = prefix.copy_in(installer, "C:\\installers\\setup.exe")
    return prefix.run(exe, "/a", timeout=120, grace=10)


def install_case(worker, size_kb, installer):
    prefix = worker.prefix
    drive = Drive(prefix, size_kb)
    problems = []
    try:
        run = install(prefix, installer)
        if run.timed_out or run.exit_code != 1:
            problems.append(f"exit {run.exit_code}, timed out {run.timed_out}")
        if any("crash" in m.lower() for m in run.messages()):
            problems.append(f"crash report {run.messages()}")
        log = drive.mount / "Full Disk" / "Install.LOG"
        written = sum(1 for rel in FILES if (drive.mount / "Full Disk" / rel).exists())
        outcome = f"{written}/{len(FILES)} files"
        text = log.read_bytes() if log.exists() else b""
        if text:
            full = written < len(FILES) or not all((drive.mount / "Full Disk" / n).exists()
                                                   for n in ("Uninstall.exe", "Uninstall.DAT"))
            if full and (SUMMARY not in text or WRITE_FAILED not in text.split(SUMMARY)[-1]):
                problems.append("Install.LOG has no failure entry for what did not fit")
            outcome += ", log" + (" with failures" if SUMMARY in text else " clean")
        else:
            outcome += ", no room for the log"
    finally:
        drive.close()
    worker.renew()
    return f"install on {size_kb} KiB: {outcome}", problems


def uninstall_case(worker, _, installer):
    prefix = worker.prefix
    drive = Drive(prefix, 4096)
    problems = []
    held = TARGET + "\\small\\note00.txt"
    try:
        run = install(prefix, installer)
        if run.exit_code != 1 or not (drive.mount / "Full Disk" / "Uninstall.DAT").exists():
            return "uninstall with a full disk", [f"install failed: exit {run.exit_code}"]
        program_path, args = uninstall_command(prefix, KEY)
        holder = subprocess.Popen(["wine", str(program("file_holder.exe")), held, "kh-unused", "600000"],
                                  env=prefix.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            time.sleep(3)
            with Filler(drive.mount):
                run = prefix.run(program_path, args, timeout=120, grace=30)
            dat = drive.mount / "Full Disk" / "Uninstall.DAT"
            first = (f"first run: exit {run.exit_code}, {len(run.messages())} messages, "
                     f"Uninstall.DAT {dat.stat().st_size if dat.exists() else 'gone'}, "
                     f"{sum(1 for rel in FILES if (drive.mount / 'Full Disk' / rel).exists())} files left")
            # A held file leaves the removal incomplete (2); a fatal end is 1.
            if run.timed_out or run.exit_code not in (1, 2):
                problems.append(first)
        finally:
            holder.kill()
            holder.wait(timeout=30)
            prefix.shutdown()
        if prefix.registry(KEY, view=32) is None:
            problems.append("the uninstall key went although a file stayed")
            return "uninstall with a full disk", problems
        run = prefix.run(*uninstall_command(prefix, KEY), timeout=120, grace=30)
        if run.exit_code != 0 or run.timed_out:
            problems.append(f"second run: exit {run.exit_code}, messages {run.messages()}")
        left = [rel for rel in FILES if (drive.mount / "Full Disk" / rel).exists()]
        if left:
            problems.append(f"second run left {len(left)} files, e.g. {left[0]}")
        if prefix.registry(KEY, view=32) is not None:
            problems.append("second run left the uninstall key")
    finally:
        drive.close()
    worker.renew()
    return f"uninstall with a full disk ({first}), then with space back", problems


def main(argv=None):
    args = campaign_args(__doc__, argv)
    if not can_mount():
        print("full disk: skipped, mounting a tmpfs needs root")
        return 0
    started = time.monotonic()
    scratch = tempfile.TemporaryDirectory(prefix="kh-full-")
    installer = build_product(Path(scratch.name))
    items = [(install_case, size) for size in DRIVE_SIZES_KB] + [(uninstall_case, None)]
    results = run_parallel(items, args.jobs, args.archs, lambda worker, item: item[0](worker, item[1], installer))
    return report(f"full disk (tmpfs as Q:, {args.jobs} prefixes)", results, started)


if __name__ == "__main__":
    sys.exit(main())

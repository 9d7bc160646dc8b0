"""Kill mid-run: the installer is killed at points spread over its sequence
(after N files, during a batch, while Uninstall.DAT or Install.LOG is
written), then run again; the second run must complete (every file right,
Install.LOG ending in success), keep the user's own file in the installation
folder, and leave a product that the uninstaller removes. The uninstaller is
killed in its file step the same way, and a second run finishes the removal.
Prints the figures; exits 1 when a point failed.

    python3 kill_midrun.py --jobs 4
"""

import os
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import installs
import manifests
from workers import campaign_args, report, run_parallel, uninstall_command

PRODUCT = "Killed Midway"
TARGET = "C:\\Killed Midway"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
USER_FILE = TARGET + "\\my own notes.txt"
COMPLETE = installs.language_string(43).encode()
FILES = 300


def marker(name):
    return f"C:\\kh-{name}.mark"


def batch(name):
    # Long enough to be caught running; the mark says it started.
    return f"echo {name}> {marker(name)}\r\nping -n 3 127.0.0.1 > nul"


def count_files(root):
    return sum(len(files) for _, _, files in os.walk(root)) if root.exists() else 0


# (name, condition on (prefix, target host path)): the installer is killed
# as soon as the condition holds.
def files_at_least(n):
    return lambda prefix, target: count_files(target) >= n


def exists(win_path):
    return lambda prefix, target: prefix.exists(win_path)


# The payload's sizes by relative path, set when the product is built.
SIZES = {}


# Where a record too large to decode whole is written before it replaces its
# destination.
STAGED_NAME = "~kh-staged.tmp"


def staged_files(target):
    return [Path(folder) / STAGED_NAME for folder, _, files in os.walk(target) if STAGED_NAME in files]


def partly_written(prefix, target):
    """A payload file that has begun but is not whole yet (or its staged file)."""
    for folder, _, files in os.walk(target):
        for name in files:
            if name == STAGED_NAME:
                return True
            path = Path(folder) / name
            expected = SIZES.get(path.relative_to(target).as_posix())
            try:
                if expected and path.stat().st_size < expected:
                    return True
            except OSError:
                pass
    return False


INSTALL_POINTS = [
    # The folder itself is there before the run: it holds the user's own file.
    ("a large file half written", partly_written),
    ("pre-install batch", exists(marker("pre"))),
    ("after 1 file", files_at_least(2)),
    ("after 30 files", files_at_least(31)),
    ("after 150 files", files_at_least(151)),
    ("after 280 files", files_at_least(281)),
    ("uninstaller written", exists(TARGET + "\\Uninstall.exe")),
    # Written beside the old file and renamed: the half-written file, if the watch sees it.
    ("writing Uninstall.DAT", lambda prefix, target: (target / "Uninstall.DAT.new").exists()
     or (target / "Uninstall.DAT").exists()),
    ("post-install batch", exists(marker("post"))),
    ("writing Install.LOG", exists(TARGET + "\\Install.LOG")),
]
UNINSTALL_POINTS = [
    ("uninstall batch", exists(marker("uninst"))),
    ("first files removed", lambda prefix, target: count_files(target) <= FILES - 5),
    ("half the files removed", lambda prefix, target: count_files(target) <= FILES // 2),
]


class Product:
    def __init__(self, work):
        payload = work / "payload"
        # Larger files, so that the file step lasts long enough to be cut.
        self.files = installs.make_tree(payload, FILES, seed=18, depth=3)
        # One of them large enough to be written in many pieces, so that the
        # watch sees it half written.
        for i, rel in enumerate(sorted(self.files)):
            if i % 10 == 0:
                data = self.files[rel] + os.urandom(16_000_000 if i == 150 else 200_000)
                (payload / rel).write_bytes(data)
                self.files[rel] = data
        SIZES.update({rel: len(data) for rel, data in self.files.items()})
        manifest = manifests.write_manifest(
            work / "killed.toml", payload, product=PRODUCT, default_dir=TARGET,
            sections={"batches": {"pre_install": batch("pre"), "post_install": batch("post"),
                                  "uninstall1": batch("uninst")},
                      "flags": {"uninstall_batch1_hidden": True}})
        self.installer = manifests.build(manifest, work / "killed-setup.exe")


def run_killed(prefix, exe, args, condition, timeout=120):
    """Runs exe and kills every process of the prefix once condition holds;
    returns (whether it was killed, the run)."""
    target = prefix.host_path(TARGET)
    done = threading.Event()
    killed = []

    def watch():
        while not done.is_set():
            if condition(prefix, target):
                subprocess.run(["wineserver", "-k"], env=prefix.env, timeout=30)
                killed.append(True)
                return
            time.sleep(0.005)

    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        run = prefix.run(exe, args, timeout=timeout, grace=10)
    finally:
        done.set()
        watcher.join()
    prefix.shutdown()
    return bool(killed), run


def check_installed(prefix, product):
    problems = []
    for rel, data in product.files.items():
        path = TARGET + "\\" + rel.replace("/", "\\")
        if not prefix.exists(path) or prefix.read_file(path) != data:
            problems.append(f"{rel} missing or wrong")
            break
    log = prefix.read_file(TARGET + "\\Install.LOG") if prefix.exists(TARGET + "\\Install.LOG") else b""
    last = log.rsplit(installs.SEPARATOR, 1)[-1]
    if b"FAILURE SUMMARY" in last or COMPLETE not in last:
        problems.append(f"Install.LOG's last block: {last[-300:]!r}")
    return problems


def check_removed(prefix, product):
    problems = []
    left = [rel for rel in product.files if prefix.exists(TARGET + "\\" + rel.replace("/", "\\"))]
    if left:
        problems.append(f"{len(left)} files left, e.g. {left[0]}")
    staged = staged_files(prefix.host_path(TARGET))
    if staged:
        problems.append(f"a staged file left: {staged[0]}")
    if prefix.registry(KEY, view=32) is not None:
        problems.append("the uninstall key stayed")
    return problems


def user_file_kept(prefix):
    return prefix.exists(USER_FILE) and prefix.read_file(USER_FILE) == b"mine"


def install(prefix, product, condition=None):
    exe = installs.installer_in(prefix, product.installer)
    if condition is None:
        return False, prefix.run(exe, "/a", timeout=120, grace=10)
    return run_killed(prefix, exe, "/a", condition)


def uninstall(prefix, condition=None):
    command = uninstall_command(prefix, KEY)
    if command is None:
        return None, None
    if condition is None:
        return False, prefix.run(command[0], command[1], timeout=120, grace=30)
    return run_killed(prefix, command[0], command[1], condition)


def put_user_file(prefix):
    path = prefix.host_path(USER_FILE)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"mine")


def state(prefix):
    """What a killed run left: its files and records."""
    target = prefix.host_path(TARGET)
    names = ("Uninstall.exe", "Uninstall.DAT.new", "Uninstall.DAT", "Install.LOG")
    records = [n for n in names if (target / n).exists()]
    key = prefix.registry(KEY, view=32) is not None
    return f"{count_files(target)} files" + "".join(", " + r for r in records) + (", key" if key else "")


def install_point(worker, point, product):
    name, condition = point
    prefix = worker.prefix
    put_user_file(prefix)
    killed, _ = install(prefix, product, condition)
    problems = [] if killed else ["the kill point was never reached"]
    left = state(prefix)
    _, run = install(prefix, product)
    if run.exit_code != 1 or run.timed_out:
        problems.append(f"second run: exit {run.exit_code}, messages {run.messages()}")
    problems += check_installed(prefix, product)
    _, run = uninstall(prefix)
    if run is None or run.exit_code != 0:
        problems.append("no uninstall command" if run is None else f"uninstall: exit {run.exit_code} {run.messages()}")
    else:
        problems += check_removed(prefix, product)
    if not user_file_kept(prefix):
        problems.append("the user's own file was lost")
    worker.renew()
    return f"install killed at {name} (left {left})", problems


def uninstall_point(worker, point, product):
    name, condition = point
    prefix = worker.prefix
    put_user_file(prefix)
    _, run = install(prefix, product)
    problems = [] if run.exit_code == 1 else [f"install: exit {run.exit_code}"]
    problems += check_installed(prefix, product)
    killed, _ = uninstall(prefix, condition)
    left = state(prefix)
    if not killed or count_files(prefix.host_path(TARGET)) <= 1:
        problems.append("the kill point was never reached")
    killed_again, run = uninstall(prefix)
    if run is not None and run.exit_code != 0:
        problems.append(f"second uninstall: exit {run.exit_code} {run.messages()}")
    problems += check_removed(prefix, product)
    if not user_file_kept(prefix):
        problems.append("the user's own file was lost")
    worker.renew()
    return f"uninstall killed at {name} (left {left})", problems


def main(argv=None):
    args = campaign_args(__doc__, argv)
    started = time.monotonic()
    scratch = tempfile.TemporaryDirectory(prefix="kh-killed-")
    product = Product(Path(scratch.name))
    items = [("install", p) for p in INSTALL_POINTS] + [("uninstall", p) for p in UNINSTALL_POINTS]

    def handle(worker, item):
        kind, point = item
        return (install_point if kind == "install" else uninstall_point)(worker, point, product)

    results = run_parallel(items, args.jobs, args.archs, handle)
    return report(f"kill mid-run ({len(INSTALL_POINTS)} install points, {len(UNINSTALL_POINTS)} uninstall points, "
                  f"{args.jobs} prefixes)", results, started)


if __name__ == "__main__":
    sys.exit(main())

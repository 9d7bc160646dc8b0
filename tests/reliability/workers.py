"""Parallel Wine prefixes for the campaigns: each worker keeps one prefix for
as many cases as leave it clean and makes a fresh one after a case that
changed it; a snapshot of drive_c shows every file a case wrote."""

import argparse
import os
import queue
import threading
import time
from pathlib import Path

from harness import Prefix


def snapshot(root, skip=()):
    """{relative path: (size, mtime)} of every file and folder below root,
    leaving out the subtrees in skip (relative paths, lower case)."""
    root = Path(root)
    out = {}
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        for name in list(dirs):
            rel = os.path.normpath(os.path.join(rel_folder, name))
            if rel.lower() in skip:
                dirs.remove(name)
                continue
            out[rel + "/"] = (0, 0)
        for name in files:
            rel = os.path.normpath(os.path.join(rel_folder, name))
            if rel.lower() in skip:
                continue
            try:
                st = os.lstat(os.path.join(folder, name))
            except OSError:
                continue
            out[rel] = (st.st_size, st.st_mtime_ns)
    return out


def changes(before, after):
    """Paths added or changed between two snapshots (removals are not writes)."""
    return sorted(p for p, v in after.items() if before.get(p) != v)


class Worker:
    """One prefix at a time; renew() after a case that left traces."""

    def __init__(self, arch):
        self.arch = arch
        self.prefix = Prefix(arch)

    def renew(self):
        self.prefix.close()
        self.prefix = Prefix(self.arch)

    def close(self):
        self.prefix.close()


def run_parallel(items, jobs, archs, handle):
    """Calls handle(worker, item) for every item on `jobs` workers (the
    architectures taken in turn); returns the results in item order."""
    todo = queue.Queue()
    for index, item in enumerate(items):
        todo.put((index, item))
    results = [None] * len(items)
    errors = []

    def loop(arch):
        worker = Worker(arch)
        try:
            while True:
                try:
                    index, item = todo.get_nowait()
                except queue.Empty:
                    return
                results[index] = handle(worker, item)
        except BaseException as e:  # reported, the other workers go on
            errors.append(e)
        finally:
            worker.close()

    threads = [threading.Thread(target=loop, args=(archs[i % len(archs)],)) for i in range(jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        raise errors[0]
    return results


def campaign_args(doc, argv, jobs=4):
    """The options every campaign takes: --jobs (prefixes at once), --archs."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--jobs", type=int, default=jobs)
    parser.add_argument("--archs", default="win32,win64")
    args = parser.parse_args(argv)
    args.archs = args.archs.split(",")
    return args


def report(title, results, started):
    """Prints one line per (label, problems) and the closing count; returns
    the exit status."""
    failed = [r for r in results if r[1]]
    print(f"{title}: {len(results)} cases, {time.monotonic() - started:.0f} s")
    for label, problems in results:
        print(f"  {'FAILED' if problems else 'ok    '} {label}" + (": " + "; ".join(problems) if problems else ""))
    print(f"{len(results) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


def uninstall_command(prefix, key, quiet=True):
    """(program, arguments) of a product's registered uninstaller, or None."""
    value = prefix.reg_value(key, "QuietUninstallString" if quiet else "UninstallString", view=32)
    if not value:
        return None
    command = value[1]
    end = command.index('"', 1)
    return command[1:end], command[end + 1:].strip()

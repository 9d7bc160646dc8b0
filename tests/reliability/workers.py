"""Parallel Wine prefixes for the campaigns: each worker keeps one prefix for
as many cases as leave it clean and makes a fresh one after a case that
changed it; a snapshot of drive_c shows every file a case wrote."""

import os
import queue
import threading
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

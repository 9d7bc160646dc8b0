"""Damaged installers by the hundred: each case damages a sound installer in
one place (damage.py) and runs it under Wine through the UI driver with a time
bound. Every case must end with exit code 1 and either the corrupt-package
report or a correct installation; no crash, no hang, no file written outside
the target folder. Prints the figures; exits 1 when a case failed.

    python3 corrupt_installers.py --cases 200 --seed 18 --jobs 4
    python3 corrupt_installers.py --cases 1 --first 1234 --seed 18 --keep   # one case again
"""

import argparse
import collections
import re
import sys
import tempfile
import threading
import time
from pathlib import Path

import damage
import shapes
from workers import changes, run_parallel, snapshot

TARGET = "C:\\Target"
INSTALLER = "C:\\Downloads\\setup.exe"
BUILT_IN = "This installation program is corrupt."
OWN_WORDS = re.compile(r"^PACKAGE DAMAGED (\d+)")
NO_PACKAGE = "This program performs installations and uninstallations."
OTHER_VERSION = "The installer version ("
# Where an installation may write beside its folder: shortcuts.
SHORTCUT_PLACES = re.compile(r"^users/[^/]+/(desktop|start menu|appdata/roaming/microsoft/windows/start menu)(/|$)"
                             r"|^programdata/microsoft/windows/start menu(/|$)", re.I)
# Cases that once failed, as (seed, number): each runs in every campaign.
REGRESSIONS = (
    (18, 51),  # a chunk whose stream's Adler-32 disagrees installed a renamed file
    (18, 4001),  # a report after the folders were made left an empty shared folder behind
    (18, 4794),  # a file renamed under fresh checksums is a sound package (a campaign fault)
    (18, 6054),  # so is a file that became a shared file (a campaign fault)
)
# Wine's own bookkeeping of a run (the Windows folder is watched too).
WINE_NOISE = re.compile(r"^users/[^/]+/(temp|appdata/local/temp)/?$"
                        r"|^windows/(temp/?|win\.ini|system\.ini)$", re.I)
# Where the runtime writes a report that no window could show.
UNSHOWN = re.compile(r"^users/[^/]+/temp/keelhold setup error\.log$", re.I)


def report_code(message):
    m = OWN_WORDS.match(message)
    if m:
        return int(m.group(1))
    if message.startswith(BUILT_IN):
        m = re.search(r"Error code: (\d+)\s*$", message)
        return int(m.group(1)) if m else None
    return None


def shared_folder(shape):
    """Drive-relative paths (lower case) in the product's shared folder."""
    return re.compile(r"^program files( \(x86\))?/common files/" + re.escape(shape.product.lower()) + "(/|$)")


def installed_contents(prefix, shape):
    """The contents of the files in the target and shared folders (a Counter)."""
    drive_c = prefix.path / "drive_c"
    shared = shared_folder(shape)
    found = [p for p in prefix.host_path(TARGET).rglob("*") if p.is_file()]
    for common in ("Program Files/Common Files", "Program Files (x86)/Common Files"):
        found += [p for p in (drive_c / common).rglob("*")
                  if p.is_file() and shared.match(p.relative_to(drive_c).as_posix().lower())]
    return collections.Counter(p.read_bytes() for p in found)


def unshown_report(prefix, written):
    """The text of a report the runtime could not show (it wrote it to the
    user's Temp folder instead), without its caption line; None when none."""
    for rel in written:
        if UNSHOWN.match(rel):
            text = (prefix.path / "drive_c" / rel).read_bytes().decode("utf-8", errors="replace")
            return text.partition("\r\n\r\n")[2].rstrip("\r\n")
    return None


def classify(run, shape, prefix, written, kind, sound=False, unshown=None):
    """(outcome, failure or None) of one run."""
    if run.timed_out:
        return "hang", "no end within the time bound"
    messages = run.messages()
    if not messages and unshown is not None:
        # No window could be made (the report's box was tried again first):
        # the report with its code is in the file, which counts as shown.
        messages = [unshown]
        written = [p for p in written if not UNSHOWN.match(p)]
    if run.exit_code != 1:
        return "crash", f"exit code {run.exit_code:#x}" if run.exit_code is not None else "no exit code"
    crashed = [m for m in messages if "crash" in m.lower()]
    if crashed:
        return "crash", f"crash report {crashed[0][:80]!r}"
    installed = prefix.exists(TARGET + "\\Install.LOG")
    # A sound package may put a file in its shared folder (a record's kind
    # changed under fresh checksums).
    shared = shared_folder(shape) if sound and installed else None
    outside = [p for p in written if not WINE_NOISE.match(p) and not (installed and SHORTCUT_PLACES.match(p))
               and not (shared and shared.match(p.lower()))]
    if outside:
        return "wrote outside", f"wrote {outside[:5]}"
    if len(messages) == 1 and report_code(messages[0]) is not None:
        return f"report {report_code(messages[0])}", None
    if len(messages) == 1 and messages[0].startswith((NO_PACKAGE, OTHER_VERSION)):
        return "no package" if messages[0].startswith(NO_PACKAGE) else "other version", None
    if installed and not messages:
        for rel, data in shape.files.items():
            path = TARGET + "\\" + rel.replace("/", "\\")
            if not prefix.exists(path) or prefix.read_file(path) != data:
                # A record field changed under fresh checksums (a file's name
                # or kind, say) is a sound package of other files: every content
                # must still arrive whole, whatever its name and folder.
                if sound and not collections.Counter(shape.files.values()) - installed_contents(prefix, shape):
                    return "installed (sound package)", None
                return "wrong install", f"{rel} missing or wrong"
        return "installed", None
    # A settings value changed under a fresh checksum is a sound package of
    # another product, which may refuse this machine with its own message.
    if kind == "settings_field" and messages and not installed:
        return "refused (sound package)", None
    return "other", f"messages {[m[:100] for m in messages]}, installed {installed}"


def run_case(worker, case, shape, work, timeout):
    prefix = worker.prefix
    path = work / f"case-{case.number.replace(':', '-')}.exe"
    path.write_bytes(case.data)
    host = prefix.host_path(INSTALLER)
    if host.exists():
        host.unlink()
    prefix.copy_in(path, INSTALLER)
    path.unlink()
    drive_c = prefix.path / "drive_c"
    skip = {"target", "downloads"}
    before = snapshot(drive_c, skip)
    first_in_prefix = prefix.runs == 0
    start = time.monotonic()
    try:
        run = prefix.run(INSTALLER, f'/a /d:"{TARGET}"', timeout=timeout, grace=5)
    except RuntimeError as e:
        # The system's loader refused the file: the runtime never ran.
        if "CreateProcess failed" not in str(e):
            raise
        worker.renew()
        ok = case.kind == "truncate"
        return "not loadable", None if ok else "the loader refused an image whose headers are intact", 0.0
    seconds = time.monotonic() - start
    written = changes(before, snapshot(drive_c, skip))
    unshown = unshown_report(prefix, written)
    outcome, failure = classify(run, shape, prefix, written, case.kind, "checksums refreshed" in case.label, unshown)
    if failure:
        failure += "\n" + run.dump()[-3000:]
    if unshown is not None:
        where = "the first run of a new prefix" if first_in_prefix else "a prefix in use"
        print(f"  {case.label}: no window could show the report ({where}); it was recorded: {outcome}", flush=True)
    # A case that installed, failed or recorded a report leaves state behind:
    # the next one gets a new prefix.
    if outcome == "installed" or failure or unshown is not None or prefix.exists(TARGET):
        worker.renew()
    return outcome, failure, seconds


class Progress:
    """A line of figures every `every` cases, so a long run shows where it is."""

    def __init__(self, total, every, started):
        self.total, self.every, self.started = total, every, started
        self.outcomes = collections.Counter()
        self.failed = 0
        self.lock = threading.Lock()

    def add(self, result, case=None):
        with self.lock:
            self.outcomes[result[0]] += 1
            self.failed += bool(result[1])
            if self.every and result[1]:
                print(f"  FAILED {case.label}: {result[0]}: {result[1][:1500]}", flush=True)
            done = sum(self.outcomes.values())
            if self.every and (done % self.every == 0 or done == self.total):
                print(f"  {done}/{self.total} cases, {self.failed} failed, {time.monotonic() - self.started:.0f} s: "
                      + ", ".join(f"{k} {n}" for k, n in sorted(self.outcomes.items())), flush=True)
        return result


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cases", type=int, default=200)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--seed", type=int, default=18)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--timeout", type=int, default=40)
    parser.add_argument("--archs", default="win32,win64")
    parser.add_argument("--progress", type=int, default=0, help="print the figures every N cases")
    args = parser.parse_args(argv)
    started = time.monotonic()
    scratch = tempfile.TemporaryDirectory(prefix="kh-damaged-")
    work = Path(scratch.name)
    built = shapes.build_shapes(work)
    items = list(damage.cases(built, args.seed, args.cases, args.first))
    for seed, number in REGRESSIONS:
        if seed != args.seed or not args.first <= number < args.first + args.cases:
            items += damage.cases(built, seed, 1, number)
    progress = Progress(len(items), args.progress, started)
    results = run_parallel(items, args.jobs, args.archs.split(","),
                           lambda w, case: progress.add(run_case(w, case, built[case.shape], work, args.timeout), case))
    outcomes = collections.Counter(r[0] for r in results)
    kinds = collections.Counter(c.kind for c in items)
    failures = [(c, r) for c, r in zip(items, results) if r[1]]
    elapsed = time.monotonic() - started
    print(f"damaged installers: {len(items)} cases (seed {args.seed}, first {args.first}), "
          f"{args.jobs} prefixes, {elapsed:.0f} s, slowest case {max(r[2] for r in results):.1f} s")
    print("damage kinds: " + ", ".join(f"{k} {n}" for k, n in sorted(kinds.items())))
    print("outcomes: " + ", ".join(f"{k} {n}" for k, n in sorted(outcomes.items())))
    for case, (outcome, failure, _) in failures:
        print(f"\nFAILED {case.label}: {outcome}: {failure}")
    print(f"{len(items) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

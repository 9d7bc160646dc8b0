"""Hostile names everywhere a path or a command is built: product names,
folders, file names and destinations, batch texts, uninstall values, shortcut,
registry and association texts carrying & % ^ ! quotes, "..\\", device names,
trailing dots and spaces, 255-character names, paths beyond 260 characters
and text outside ASCII. One table: each row either works as text (installed
under exactly its name, removed again by the uninstaller) or is refused with
its message (by the builder or the installer); in no row does anything run
that the text spells, nor is anything written outside its place. Prints the
figures; exits 1 when a row failed.

    python3 hostile_names.py --jobs 4
"""

import ntpath
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import installs
import manifests
from workers import campaign_args, changes, report, run_parallel, snapshot, uninstall_command

# An injected command leaves this folder behind when it runs.
CANARY = "%SystemDrive%\\pwned"
CANARY_PATH = "C:\\pwned"
KEY_ROOT = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
INJECT = f"& md {CANARY} &"
TOML_INJECT = INJECT.replace("\\", "\\\\")  # inside a TOML basic string
LONG = "n" * 251 + ".txt"  # 255 characters
DEEP = "/".join(["deep folder level " + "x" * 40] * 5) + "/leaf.txt"  # beyond 260 with the target


def row(name, product="Hostile", directory="C:\\Hostile", files=None, sections=None, extra="", expect="works",
        patch=None):
    """patch: (old, new) bytes of a record name, changed in the built package
    (stored data, checksums repaired), for names the builder refuses."""
    if patch:
        sections = dict(sections or {}, package={"compression": False})
    return dict(name=name, product=product, directory=directory, files=files or {"plain.txt": b"plain"},
                sections=sections or {}, extra=extra, expect=expect, patch=patch)


ROWS = [
    row("product name with & % ^ ! and quotes", product='A & B 100% ^caret !bang! "quoted"'),
    row("product name that injects a command", product=f"Name {INJECT} end"),
    row("folder with & % ^ !", directory="C:\\Ho & st % ile ^ x !y!"),
    row("folder that injects a command", directory=f"C:\\x {INJECT}"),
    row("folder with ..\\ climbing out", directory="C:\\Hostile\\..\\..\\Climbed"),
    row("file names with & % ^ ! ' and spaces", files={"a & b.txt": b"1", "100%.txt": b"2", "x^y!z!.txt": b"3",
                                                    "it's here.txt": b"4", " lead and trail .txt": b"5"}),
    row("file names of devices", files={"CON": b"c", "NUL.txt": b"n", "COM1.log": b"m", "aux.dat": b"a"},
        expect="either"),
    row("a package whose record is named CON.txt", files={"KON.txt": b"k", "plain.txt": b"p"},
        patch=(b"KON.txt\0", b"CON.txt\0"), expect="either"),
    row("a package whose record climbs out with ..\\", files={"ab/plain.txt": b"p", "other.txt": b"o"},
        patch=(b"ab\\plain.txt\0", b"..\\plain.txt\0"), expect="either"),
    row("file names ending in a dot or a space", files={"dot.": b"d", "space ": b"s"}, expect="either"),
    row("a 255-character file name", files={LONG: b"long"}),
    row("a path beyond 260 characters", files={DEEP: b"deep"}, expect="either"),
    row("text outside ASCII in both code pages", product="Café Ünïcode",
        directory="C:\\Café – 中文 ñ", files={"naïve – 日本.txt": b"u", "€uro.txt": b"e"}),
    row("destination that climbs out", files=None, extra='[[files]]\nsource = "payload/plain.txt"\n'
        'destination = "..\\\\..\\\\Climbed"\n', expect="either"),
    row("batch text with & % ^ !", sections={"batches": {"pre_install": "echo 100%% ^& more !x!> \"%InstallDir%\\batch out.txt\""}}),
    row("uninstall value with quotes and an injection", sections={}, extra='[[uninstall_value]]\nname = "Comments"\n'
        f'text = "say \\"hi\\" {TOML_INJECT} 100%"\n'),
    row("shortcut, registry and association texts", extra=(
        '[[shortcut]]\ntarget = "%InstallDir%\\\\plain.txt"\nname = "A & B ^ 100% !x!"\ndesktop = true\n\n'
        '[[registry]]\nkey = "\\\\HKCU\\\\Software\\\\Hostile & Co"\nname = "V % ^ !"\n'
        f'data = "\\"%InstallDir%\\" {TOML_INJECT}"\n\n'
        '[[association]]\nextension = ".hst"\nclass = "Hostile.Doc"\ndescription = "A & B"\n'
        f'command = "\\"%InstallDir%\\\\plain.txt\\" \\"%1\\" {TOML_INJECT}"\n')),
]


def build(work, spec):
    payload = work / "payload"
    for rel, data in spec["files"].items():
        (payload / rel).parent.mkdir(parents=True, exist_ok=True)
        (payload / rel).write_bytes(data)
    manifest = manifests.write_manifest(work / "hostile.toml", payload if not spec["extra"].startswith("[[files]]")
                                        else None, product=spec["product"], default_dir="C:\\Unused",
                                        sections=spec["sections"])
    with open(manifest, "a", encoding="utf-8") as f:
        f.write(spec["extra"])
    proc = subprocess.run([str(manifests.builder()), "build", str(manifest), "-o", str(work / "setup.exe")],
                          capture_output=True, text=True, timeout=300)
    if proc.returncode != 0:
        return None, (proc.stdout + proc.stderr).strip()
    if spec["patch"]:
        data = bytearray((work / "setup.exe").read_bytes())
        installs.patch_data_area(data, *spec["patch"])
        (work / "setup.exe").write_bytes(data)
    return work / "setup.exe", ""


def windows_name(rel):
    return rel.replace("/", "\\")


def check_row(worker, spec):
    with tempfile.TemporaryDirectory(prefix="kh-hostile-") as work:
        return check_built_row(worker, spec, Path(work))


def check_built_row(worker, spec, work):
    prefix = worker.prefix
    installer, message = build(work, spec)
    if installer is None:
        outcome = f"refused by the builder: {message.splitlines()[-1][:120]}"
        return spec["name"], outcome, [] if spec["expect"] in ("either", "refused") or "refuse" in spec["expect"] \
            else [f"expected to work: {message[:200]}"]
    exe = prefix.copy_in(installer, "C:\\installers\\setup.exe")
    drive_c = prefix.path / "drive_c"
    # A folder given with "..\\" is the folder it names.
    target = ntpath.normpath(spec["directory"])
    skip = {"installers", "windows", "users"}
    before = snapshot(drive_c, skip)
    run = prefix.run(exe, f'/a /d:"{target}"', timeout=120, grace=10)
    problems = []
    if run.timed_out or run.exit_code != 1:
        problems.append(f"install: exit {run.exit_code}, timed out {run.timed_out}")
    messages = run.messages()
    installed = prefix.exists(target + "\\Install.LOG")
    placed = {rel: prefix.exists(target + "\\" + windows_name(rel)) and
              prefix.read_file(target + "\\" + windows_name(rel)) == data for rel, data in spec["files"].items()}
    target_rel = str(prefix.host_path(target).relative_to(drive_c)) if target.upper().startswith("C:") else None
    ancestors = {str(Path(target_rel).parents[i]) + "/" for i in range(len(Path(target_rel).parents) - 1)} \
        if target_rel else set()
    written = [p for p in changes(before, snapshot(drive_c, skip))
               if not (target_rel and (p == target_rel + "/" or p.startswith(target_rel + "/") or p in ancestors))
               and not p.lower().startswith("program files")]  # the shared folder of the product
    if written:
        problems.append(f"wrote outside its place: {written[:4]}")
    if prefix.exists(CANARY_PATH):
        problems.append("an injected command ran")
    if not installed:
        outcome = f"refused by the installer: {messages[:1]}"
        if spec["expect"] == "works":
            problems.append("expected to work")
    else:
        outcome = "works" if all(placed.values()) else \
            f"installed, {sum(placed.values())}/{len(placed)} names kept, the rest in the failure summary"
        if spec["expect"] == "works" and not all(placed.values()):
            problems.append(f"names not kept: {[r for r, ok in placed.items() if not ok][:3]}")
        key = KEY_ROOT + spec["product"]
        command = uninstall_command(prefix, key)
        if command is None:
            problems.append("no uninstall key")
        else:
            run = prefix.run(*command, timeout=120, grace=30)
            if run.exit_code != 0:
                problems.append(f"uninstall: exit {run.exit_code} {run.messages()[:1]}")
            left = [rel for rel, ok in placed.items() if ok and prefix.exists(target + "\\" + windows_name(rel))]
            if left:
                problems.append(f"uninstall left {left[:3]}")
            if prefix.registry(key, view=32) is not None:
                problems.append("uninstall left the key")
            if prefix.exists(CANARY_PATH):
                problems.append("an injected command ran during the uninstallation")
    worker.renew()
    return spec["name"], outcome, problems


def main(argv=None):
    args = campaign_args(__doc__, argv)
    started = time.monotonic()
    results = run_parallel(ROWS, args.jobs, args.archs, check_row)
    return report(f"hostile names ({args.jobs} prefixes)",
                  [(f"{name}: {outcome}", problems) for name, outcome, problems in results], started)


if __name__ == "__main__":
    sys.exit(main())

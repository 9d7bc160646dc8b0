"""Planted programs: a marking program (tests/support/mark_program) is planted
as cmd.exe, choice.exe, notepad.exe, regsvr32.exe, msiexec.exe and chcp.com
beside the installer, in the current folder, in the user's Temp and in a
folder of its own that the user's environment names as COMSPEC and PATH, as
any ordinary process of the user could arrange before an elevated run, and in
the installation folder once it exists, as a user could who was granted rights
over it.

No mark may appear during an installation refused for a ";" in its /d:
folder (nothing may be made), an interactive installation that runs batches,
registers a COM server and opens its log from the summary page, an automatic
reinstallation and an automatic uninstallation (its batches, the server's
unregistration, its tree removal and its self-removal batch), after a link
to a folder of the user's and a folder with ";" in its name were put into the
installation folder. Nothing outside the product may be removed, the link's
target least of all. A control starts notepad by its bare name from the
current folder, which must leave a mark (the campaign can fail). Prints the
figures; exits 1 on a failure.

    python3 planted_programs.py
"""

import os
import shutil
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import manifests
from harness import Prefix, on, program, windows_build
from workers import campaign_args, report, snapshot, uninstall_command

PRODUCT = "Planted Programs"
TARGET = "C:\\Planted Programs"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
DOWNLOADS = "C:\\Downloads"
CWD = "C:\\Current Folder"
TOOLS = "C:\\Planted Tools"
MARKS = "C:\\kh-marks"
# chcp.com: every batch sets its code page first, in the installation folder
# once that exists.
PROGRAMS = ("cmd.exe", "choice.exe", "notepad.exe", "regsvr32.exe", "msiexec.exe", "chcp.com")
# The user's own files: what a link in the installation folder points to, and
# what a ";" folder would have reached ("C:\Apps;Old\Prod" ends in "C:\").
PRECIOUS = "C:\\Precious"
DOCS = "C:\\docs"
SEMICOLON_DIR = "C:\\Apps;Old\\Prod"
IDC_VIEW_LOG, IDC_NEXT = 1027, 1001


def build(work):
    payload = work / "payload"
    (payload / "docs").mkdir(parents=True)
    (payload / "readme.txt").write_text("hello\n")
    (payload / "docs" / "letter.txt").write_text("the product's own\n")
    batches = {name: "echo %s >nul\r\n" % name for name in ("pre_install", "post_install", "uninstall1",
                                                           "uninstall2")}
    # A COM server: registering and unregistering it starts regsvr32.
    files = [{"source": str(payload)}, {"source": str(windows_build() / "components" / "com_server.dll"), "kind": "com"}]
    manifest = manifests.write_manifest(
        work / "planted.toml", payload, product=PRODUCT, default_dir=TARGET, files=files,
        flags={"offer_log": True, "remove_install_folder": True, "start_menu_page": False,
               "choose_directory_page": False},
        sections={"install": {"automatic": "command-line"}, "batches": batches},
        lists={"delete": [{"pattern": "*.tmp", "install": False, "uninstall": True}]})
    return manifests.build(manifest, work / "setup.exe")


def user_temp(prefix):
    _, out = prefix.wine("cmd", "/c", "echo %TEMP%")
    return out.strip().splitlines()[-1].strip()


def plant(prefix, folders):
    for folder in folders:
        host = prefix.host_path(folder)
        host.mkdir(parents=True, exist_ok=True)
        for name in PROGRAMS:
            shutil.copy(program("mark_program.exe"), host / name)


def marks(prefix):
    folder = prefix.host_path(MARKS)
    return sorted(p.name for p in folder.iterdir()) if folder.exists() else []


def clear_marks(prefix):
    shutil.rmtree(prefix.host_path(MARKS), ignore_errors=True)


def write(prefix, win_path, text):
    host = prefix.host_path(win_path)
    host.parent.mkdir(parents=True, exist_ok=True)
    host.write_text(text)


def removed_outside(before, after, inside):
    """Paths of before that after lacks, outside the folders of inside."""
    return [p for p in before if p not in after and not any(p.lower().startswith(i) for i in inside)]


def case(prefix, label, exe, args, expect_codes, plan=(), grace=10):
    clear_marks(prefix)
    run = prefix.run(exe, args, plan=plan, timeout=120, grace=grace, cwd=CWD)
    problems = [f"planted program ran: {m}" for m in marks(prefix)]
    if run.exit_code not in expect_codes:
        problems.append(f"exit {run.exit_code}, expected {expect_codes}")
    return [label, problems]


def campaign(arch, installer):
    results = []
    with Prefix(arch) as prefix:
        temp = user_temp(prefix)
        setup = prefix.copy_in(installer, DOWNLOADS + "\\setup.exe")
        prefix.host_path(CWD).mkdir(parents=True)
        plant(prefix, (DOWNLOADS, CWD, temp, TOOLS))
        # What any process of the user may set: the elevated run inherits it.
        prefix.reg_add("HKCU\\Environment", "COMSPEC", TOOLS + "\\cmd.exe")
        prefix.reg_add("HKCU\\Environment", "PATH", TOOLS)
        write(prefix, PRECIOUS + "\\letter.txt", "the user's own\n")
        write(prefix, DOCS + "\\letter.txt", "the user's own\n")

        # First, while no earlier installation would take the folder's place.
        refused = case(prefix, f"{arch}: /d: with ';' refused", setup, '/a /d:"%s"' % SEMICOLON_DIR, (1,))
        if prefix.exists(SEMICOLON_DIR.rsplit("\\", 1)[0]):
            refused[1].append(f"{SEMICOLON_DIR} was made")
        results.append(refused)

        # Batches run, and the summary page's box opens the log (Wine has no
        # program for .LOG files, so the fallback program starts).
        plan = [on(has_id=IDC_VIEW_LOG).check(IDC_VIEW_LOG).click(IDC_NEXT),
                on(class_="#32770", has_id=IDC_NEXT).click(IDC_NEXT)]
        results.append(case(prefix, f"{arch}: interactive install, log viewed", setup, "", (1,), plan))
        # A user granted rights over the installation folder (or the uninstaller's) plants there too.
        if prefix.exists(TARGET):
            plant(prefix, (TARGET,))
        results.append(case(prefix, f"{arch}: automatic reinstall", setup, "/a", (1,)))

        # A link to the user's folder and a folder with ";" in the installation folder.
        installed = prefix.host_path(TARGET)
        if not installed.is_dir():
            results.append([f"{arch}: automatic uninstall", [f"nothing was installed in {TARGET}"]])
            return results
        os.symlink(prefix.host_path(PRECIOUS), installed / "linked documents")
        write(prefix, TARGET + "\\Old;Prod\\docs\\letter.txt", "planted\n")
        write(prefix, TARGET + "\\Old;Prod\\cache.tmp", "planted\n")
        drive = prefix.host_path("C:\\")
        inside = [os.path.relpath(prefix.host_path(p), drive).lower() for p in (TARGET, temp, MARKS)]
        inside += ["windows", "programdata"]
        before = snapshot(drive)
        command = uninstall_command(prefix, KEY, quiet=True)
        if command is None:
            results.append([f"{arch}: automatic uninstall", ["no uninstall key: the installation did not register"]])
            return results
        uninstall = case(prefix, f"{arch}: automatic uninstall", *command, (0,), grace=30)
        after = snapshot(drive)
        uninstall[1] += [f"removed outside the product: {p}" for p in removed_outside(before, after, inside)]
        if not prefix.exists(PRECIOUS + "\\letter.txt"):
            uninstall[1].append("the link's target was emptied")
        if prefix.exists(TARGET + "\\readme.txt") or prefix.exists(command[0]):
            uninstall[1].append("the product was not removed")
        results.append(uninstall)

        # The control: a bare name started in the current folder finds the planted copy.
        control = case(prefix, f"{arch}: control: notepad by name", "C:\\windows\\system32\\cmd.exe",
                       "/c notepad.exe", (0, 1, None))
        control[1] = [] if marks(prefix) else ["the control left no mark: planting does not work"]
        results.append(control)
    return results


def main(argv=None):
    args = campaign_args(__doc__, argv, jobs=2)  # --jobs: architectures at once
    started = time.monotonic()
    work = Path(os.environ.get("TMPDIR", "/tmp")) / f"kh-planted-programs-{os.getpid()}"
    work.mkdir(parents=True)
    try:
        installer = build(work)
        with ThreadPoolExecutor(max(1, min(args.jobs, len(args.archs)))) as pool:
            outcomes = list(pool.map(lambda arch: campaign(arch, installer), args.archs))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return report("planted programs", [tuple(r) for results in outcomes for r in results], started)


if __name__ == "__main__":
    sys.exit(main())

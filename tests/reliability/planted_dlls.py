"""Planted DLLs: a marking DLL (tests/support/mark_dll) is planted under the
name of every DLL the runtime loads or could load, beside the installer, beside
the uninstaller and in the current folder. The names come from the program's
static imports and their own imports (recursively, through Wine's DLLs), the
DLL names in the runtime's sources, the optional DLLs the product may load,
and a loader trace of a real run. Wine is told to prefer a native DLL for
every planted name except the system's known DLLs (which Windows always takes
from System32), as Windows does for a DLL found first in the search order.

No mark may appear during an automatic and an interactive installation, an
automatic and an interactive uninstallation and the crash dialog (the crash
probe, which runs the installer's crash handler, faulting beside the planted
DLLs); a program that loads DLLs with the ordinary search order must leave
marks (the campaign can fail). Prints the figures; exits 1 on a mark.

    python3 planted_dlls.py
"""

import re
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import manifests
from harness import IDOK, REPO, Prefix, on, program
from workers import campaign_args, uninstall_command

PRODUCT = "Planted"
TARGET = "C:\\Planted"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
DOWNLOADS = "C:\\Downloads"
CWD = "C:\\Current Folder"
MARKS = "C:\\kh-marks"
CRASH_DIALOG, CRASH_EXIT, ACCESS_VIOLATION = "Illegal Operation", 2701, 0xC0000005
WINE_DLLS = Path("/usr/lib/i386-linux-gnu/wine/i386-windows")
OBJDUMP = "i686-w64-mingw32-objdump"
# Always loaded from System32 on Windows, whatever the search order.
KNOWN_DLLS = {"advapi32", "clbcatq", "combase", "comdlg32", "coml2", "difxapi", "gdi32", "gdiplus", "imagehlp",
              "imm32", "kernel32", "msctf", "msvcrt", "normaliz", "nsi", "ole32", "oleaut32", "psapi", "rpcrt4",
              "sechost", "setupapi", "shcore", "shell32", "shlwapi", "user32", "wldap32", "ws2_32", "ntdll",
              "kernelbase", "ucrtbase", "win32u", "wow64", "wow64win", "wow64cpu", "gdi32full", "msvcp_win"}
# What the runtime loads by name or through COM now or in its feature rooms:
# rich edit, gradients, crash analysis, the Internet, restore points,
# drivers, MSI, the firewall classes, versions, shell parts.
OPTIONAL_DLLS = {"riched20", "riched32", "msftedit", "msimg32", "dbghelp", "psapi", "wininet", "rasapi32",
                 "srclient", "setupapi", "msi", "hnetcfg", "firewallapi", "version", "powrprof", "uxtheme",
                 "dwmapi", "userenv", "cryptbase", "winhttp", "urlmon", "iertutil", "sspicli", "secur32",
                 "profapi", "propsys", "ntmarta", "wintrust", "crypt32", "msasn1", "mpr", "netapi32",
                 "winmm", "imagehlp", "sxs", "apphelp", "edputil", "windows.storage", "wtsapi32", "winsta",
                 "comctl32", "oleacc", "textinputframework", "dnsapi", "iphlpapi", "ws2_32", "mswsock",
                 "wsock32", "shfolder", "linkinfo", "ntshrui", "cscapi", "srvcli", "atl", "msvcp60", "dbgcore"}


def imports(path):
    out = subprocess.run([OBJDUMP, "-p", str(path)], capture_output=True, text=True).stdout
    return {m.lower()[:-4] for m in re.findall(r"DLL Name: (\S+)", out)}


def static_closure(exe):
    """The program's static imports and theirs, through Wine's DLLs."""
    seen, todo = set(), list(imports(exe))
    while todo:
        name = todo.pop()
        if name in seen or name.startswith("api-ms-") or name.startswith("ext-ms-"):
            continue
        seen.add(name)
        dll = WINE_DLLS / f"{name}.dll"
        if dll.exists():
            todo += imports(dll)
    return seen


def source_names():
    names = set()
    for room in ("app", "base", "package", "ui", "records", "actions", "files", "install", "uninstall", "wizard",
                 "shell", "system", "apps", "net", "crash"):
        for src in (REPO / room).glob("*.cpp") if (REPO / room).exists() else ():
            names |= {m.lower() for m in re.findall(r'"([A-Za-z0-9_.]+)\.dll"', src.read_text(errors="replace"),
                                                  re.I)}
    return names


def traced_names(prefix, exe, args):
    """DLLs that a run of the program loads, from Wine's loader trace."""
    saved = prefix.env["WINEDEBUG"]
    prefix.env["WINEDEBUG"] = "+loaddll"
    try:
        run = prefix.run(exe, args, timeout=120, grace=10)
    finally:
        prefix.env["WINEDEBUG"] = saved
    return {m.lower() for m in re.findall(r'Loaded L"[^"]*\\([^"\\]+)\.dll"', run.stdout, re.I)}


def plant(prefix, names, folders):
    for folder in folders:
        host = prefix.host_path(folder)
        host.mkdir(parents=True, exist_ok=True)
        for name in names:
            shutil.copy(program("mark_dll.dll"), host / f"{name}.dll")


def marks(prefix):
    folder = prefix.host_path(MARKS)
    return sorted(p.name for p in folder.iterdir()) if folder.exists() else []


def clear_marks(prefix):
    shutil.rmtree(prefix.host_path(MARKS), ignore_errors=True)


def wine_only_imports(closure):
    """Imports of Wine's own DLLs that Wine resolves through the program's
    folder whatever the program does: those of its known DLLs that Windows's
    do not have (user32 imports version and zlib1), resolved at start before
    the program can restrict anything, and the theming engine's. They are
    planted in the current folder only."""
    out = set()
    for name in closure & KNOWN_DLLS:
        dll = WINE_DLLS / f"{name}.dll"
        if dll.exists():
            out |= imports(dll) - KNOWN_DLLS
    # Wine's theming engine resolves its delayed imports (msimg32) through the
    # program's folder even after the program restricted the search.
    theming = (WINE_DLLS / "uxtheme.dll").read_bytes()
    out |= {m.decode().lower() for m in re.findall(rb"__wine_delay_load_([A-Za-z0-9_]+)\0", theming)}
    return out - KNOWN_DLLS


def prefer_native(prefix, names, exempt):
    native = sorted(n for n in names if n not in KNOWN_DLLS and n not in exempt)
    prefix.env["WINEDLLOVERRIDES"] = "mscoree,mshtml=;" + ",".join(native) + "=n,b"


def build(work):
    payload = work / "payload"
    payload.mkdir(parents=True)
    (payload / "readme.txt").write_text("hello\n")
    (payload / "tool.dat").write_bytes(bytes(range(256)) * 16)
    manifest = manifests.write_manifest(work / "planted.toml", payload, product=PRODUCT, default_dir=TARGET)
    return manifests.build(manifest, work / "setup.exe")


def campaign(arch, installer):
    """(names planted, [(scenario, marks, exit code)])."""
    results = []
    with Prefix(arch) as prefix:
        setup = prefix.copy_in(installer, DOWNLOADS + "\\setup.exe")
        prefix.host_path(CWD).mkdir(parents=True)
        # A clean traced run first, in a prefix of its own, for the names a real run loads.
        with Prefix(arch) as tracer:
            exe = tracer.copy_in(installer, DOWNLOADS + "\\setup.exe")
            loaded = traced_names(tracer, exe, "/a")
        closure = static_closure(program("keelhold-setup.exe"))
        names = (closure | source_names() | OPTIONAL_DLLS | loaded) - {"mark_dll"}
        exempt = wine_only_imports(closure)
        # Wine has no known DLLs and resolves its own DLLs' extra imports at
        # start through the program's folder: beside the program those names
        # would only show Wine's loader. The current folder gets every name.
        beside = names - KNOWN_DLLS - exempt
        plant(prefix, beside, (DOWNLOADS,))
        plant(prefix, names, (CWD,))
        prefer_native(prefix, names, exempt)
        # Wizard pages are answered with their default button; message boxes get theirs anyway.
        answer_all = [on(class_="#32770", has_id=IDOK).click(IDOK)]
        for scenario, args, plan in (("automatic install", "/a", ()), ("interactive install", "", answer_all)):
            clear_marks(prefix)
            run = prefix.run(setup, args, plan=plan, timeout=120, grace=10, cwd=CWD)
            results.append((scenario, marks(prefix), run.exit_code))
        # The uninstaller runs from the installation folder: DLLs planted there too.
        plant(prefix, beside, (TARGET,))
        for scenario, quiet, plan in (("interactive uninstall", False, ()), ("automatic uninstall", True, ())):
            if prefix.registry(KEY, view=32) is None:
                prefix.run(setup, "/a", timeout=120, grace=10, cwd=CWD)
                plant(prefix, beside, (TARGET,))
            clear_marks(prefix)
            if prefix.registry(KEY, view=32) is None:
                results.append((scenario, ["(no uninstall key: the installation did not register)"], None))
                continue
            exe, args = uninstall_command(prefix, KEY, quiet)
            run = prefix.run(exe, args, plan=plan, timeout=120, grace=30, cwd=CWD)
            results.append((scenario, marks(prefix), run.exit_code))
        # The crash dialog, shown by the installer's handler beside the planted DLLs.
        clear_marks(prefix)
        crash_probe = prefix.copy_in(program("crash_probe.exe"), DOWNLOADS + "\\crash_probe.exe")
        prefix.copy_in(program("fault_dll.dll"), DOWNLOADS + "\\fault_dll.dll")
        plan = [on(title=CRASH_DIALOG).click(CRASH_EXIT)]
        run = prefix.run(crash_probe, ["write", "0", "C:\\CrashDemo", "-", "-", "C:\\clipboard.txt"], plan=plan,
                         timeout=60, cwd=CWD)
        shown = any(w["title"] == CRASH_DIALOG for w in run.windows())
        results.append(("crash dialog", marks(prefix) if shown else ["(no crash dialog)"], run.exit_code))
        # The control: the ordinary search order finds the planted DLLs.
        clear_marks(prefix)
        loader = prefix.copy_in(program("naive_loader.exe"), DOWNLOADS + "\\naive_loader.exe")
        probe = ["version.dll", "msimg32.dll", "dbghelp.dll", "wininet.dll", "riched20.dll"]
        run = prefix.run(loader, " ".join(probe), timeout=60, cwd=CWD)
        results.append(("control: ordinary search order", marks(prefix), run.exit_code))
    return names, beside, loaded, exempt, results


def main(argv=None):
    args = campaign_args(__doc__, argv, jobs=2)  # --jobs: architectures at once
    started = time.monotonic()
    scratch = tempfile.TemporaryDirectory(prefix="kh-planted-")
    installer = build(Path(scratch.name))
    failures = 0
    archs = args.archs
    with ThreadPoolExecutor(max(1, min(args.jobs, len(archs)))) as pool:
        outcomes = list(pool.map(lambda arch: campaign(arch, installer), archs))
    for arch, (names, beside, loaded, exempt, results) in zip(archs, outcomes):
        print(f"planted DLLs ({arch}): {len(names)} names ({len(loaded)} from the loader trace) in the current "
              f"folder, {len(beside)} of them beside the installer and the uninstaller (not the known DLLs, nor "
              f"{', '.join(sorted(exempt))}, which only Wine's own DLLs import)")
        for scenario, found, code in results:
            control = scenario.startswith("control")
            expected = (ACCESS_VIOLATION,) if scenario == "crash dialog" else (0, 1)
            ok = bool(found) if control else not found and code in expected
            failures += not ok
            print(f"  {'ok    ' if ok else 'FAILED'} {scenario}: exit {code}, {len(found)} marks"
                  + (f" {found[:6]}" if found else ""))
    print(f"planted DLLs: {time.monotonic() - started:.0f} s")
    total = sum(len(results) for *_, results in outcomes)
    print(f"{total - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

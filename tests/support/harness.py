"""End-to-end test harness: fresh Wine prefixes, the UI driver, and read-back.

A test copies a fresh prefix of an architecture, runs a Windows program in it
through the UI driver (tests/support/uidriver_win32.cpp) with a plan of
answers, and reads back the exit code, the transcript of every window shown,
files and registry of the prefix:

    from harness import ARCHS, Prefix, on, program

    for arch in ARCHS:
        with Prefix(arch) as prefix:
            run = prefix.run(program("keelhold-setup.exe"), "/u",
                             plan=[on(text="required").click(1)])
            assert run.exit_code == 1
            assert "Product name required" in run.messages()[0]

See docs/testing.md.
"""

import contextlib
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

# The prefixes a test covers: both, or the one CTest gives (KH_ARCH); CTest
# runs every e2e file once per architecture, in parallel.
ALL_ARCHS = ("win32", "win64")
ARCHS = (os.environ["KH_ARCH"],) if os.environ.get("KH_ARCH") in ALL_ARCHS else ALL_ARCHS
REPO = Path(__file__).resolve().parents[2]

# Message box and dialog button ids.
IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO = 1, 2, 3, 4, 5, 6, 7

# Files under drive_c/windows that Wine only ever reads; a prefix copy links
# them to the pristine prefix instead of copying 1 GB per scenario.
_SHARED_SUFFIXES = {".dll", ".exe", ".sys", ".drv", ".ocx", ".cpl", ".acm", ".tlb", ".ax", ".ds",
                    ".vxd", ".com", ".mui", ".nls", ".ttf", ".ttc", ".fon"}


def windows_build():
    return Path(os.environ.get("KH_WINDOWS_BUILD", REPO / "build" / "windows"))


def host_build():
    """The sanitizer tree the tests run (build/sanitized)."""
    return Path(os.environ.get("KH_HOST_BUILD", REPO / "build" / "sanitized"))


def release_build():
    """The tree users run (build/release): optimised builder, runtime beside it."""
    return Path(os.environ.get("KH_RELEASE_BUILD", REPO / "build" / "release"))


def program(name):
    """A program of the Windows tree (build/windows/bin)."""
    path = windows_build() / "bin" / name
    if not path.exists():
        raise FileNotFoundError(f"{path} is not built (run scripts/build)")
    return path


def wine_dir():
    return Path(os.environ.get("KH_WINE_DIR", REPO / "build" / "wine"))


def wine_env(prefix_path):
    env = dict(os.environ)
    env.update(WINEPREFIX=str(prefix_path), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("WINEARCH", None)
    return env


def quote_arg(arg):
    """Quotes one argument the way the Windows C runtime splits them."""
    if arg and not re.search(r'[\s"]', arg):
        return arg
    out, backslashes = '"', 0
    for ch in arg:
        if ch == "\\":
            backslashes += 1
            continue
        if ch == '"':
            out += "\\" * (2 * backslashes + 1) + '"'
        else:
            out += "\\" * backslashes + ch
        backslashes = 0
    return out + "\\" * (2 * backslashes) + '"'


# --- plans -------------------------------------------------------------------

class Rule:
    """When a window matches, run the actions in order (see on())."""

    def __init__(self, **match):
        self.match = match
        self.actions = []

    def _add(self, key, value):
        self.actions.append((key, value))
        return self

    def click(self, control_id):
        return self._add("click", control_id)

    def type(self, control_id, text):
        return self._add("type", f"{control_id}:{text}")

    def check(self, control_id, on=True):
        return self._add("check", f"{control_id}:{1 if on else 0}")

    def pick(self, control_id, item):
        """Selects a list or combo box item by its text, or by index when an int."""
        return self._add("pick", f"{control_id}:#{item}" if isinstance(item, int) else f"{control_id}:{item}")

    def close(self):
        return self._add("close", 1)

    def shot(self, name):
        """Saves a picture of the window as NAME.bmp in the run's shots folder."""
        return self._add("shot", name)

    def wait(self, ms):
        return self._add("wait", ms)

    def key(self, *keys):
        """Presses keys in turn, each sent to the control that has the focus:
        "TAB", "ENTER", "ESC", "SPACE", "UP", "DOWN", "HOME", "END", "BACK",
        "ALT+x" (an access key) or one character to type."""
        for k in keys:
            self._add("key", k)
        return self

    def names(self):
        """Records what a screen reader is told about each visible control
        (the transcript's "names" event)."""
        return self._add("names", 1)

    def layout(self, name):
        """Records the window's layout as the program itself measures it
        (the transcript's "layout" event, named NAME): rectangles, parents'
        client areas, the room each control's text needs with its own font,
        the DPI and the work area."""
        return self._add("layout", name)

    def line(self):
        def esc(v):
            return str(v).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")
        tokens = [f"{k}={esc(v)}" for k, v in self.match.items()] + [f"{k}={esc(v)}" for k, v in self.actions]
        return "\t".join(tokens)


def on(class_=None, title=None, text=None, has_id=None, times=None):
    """A plan rule. class_: exact window class ("#32770" for dialogs); title:
    substring of the caption; text: substring of the caption or of any control
    text (a message box's message); has_id: the window has that control;
    times: how often the rule may fire (default: every time it matches).
    A window is answered once per state; rules are tried in plan order."""
    match = {}
    for key, value in (("class", class_), ("title", title), ("text", text), ("has_id", has_id), ("times", times)):
        if value is not None:
            match[key] = value
    return Rule(**match)


# --- results -----------------------------------------------------------------

class Run:
    """What one run produced. transcript: every entry of the UI driver's
    JSON-lines transcript, in order."""

    def __init__(self, transcript, exit_code, timed_out, stdout, shots):
        self.transcript = transcript
        self.exit_code = exit_code
        self.timed_out = timed_out
        self.stdout = stdout
        self.shots = shots

    def windows(self, kind=None):
        """Every recorded window state ("window" entries), optionally of one
        kind: "messagebox", "dialog" or "window"."""
        return [e for e in self.transcript if e["event"] == "window" and (kind is None or e["kind"] == kind)]

    def messages(self):
        """The text of every message box shown, once per box, in order."""
        seen, out = set(), []
        for e in self.windows("messagebox"):
            if e["hwnd"] not in seen:
                seen.add(e["hwnd"])
                out.append(e["message"])
        return out

    def message_boxes(self):
        """The first recorded state of each message box (title, message, buttons)."""
        seen, out = set(), []
        for e in self.windows("messagebox"):
            if e["hwnd"] not in seen:
                seen.add(e["hwnd"])
                out.append(e)
        return out

    def titles(self):
        return [e["title"] for e in self.windows()]

    def dump(self):
        return "\n".join(json.dumps(e, ensure_ascii=False) for e in self.transcript)


def parse_reg_export(text):
    """Parses a regedit export into {key path: {value name: (type, data)}}.
    Types: "REG_SZ", "REG_EXPAND_SZ", "REG_MULTI_SZ", "REG_DWORD", "REG_QWORD",
    "REG_BINARY" and "hex(N)"; the default value has the name ""."""
    keys, current = {}, None
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        while line.endswith("\\") and i < len(lines) and re.search(r"=hex(\([0-9a-fA-F]+\))?:", line):
            line = line[:-1] + lines[i].strip()
            i += 1
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1], {})
            continue
        if current is None or not line or line.startswith(";") or line.startswith("Windows Registry"):
            continue
        if line.startswith("@="):
            name, rest = "", line[2:]
        else:
            name, end = _reg_string(line, 0)
            rest = line[end + 1:]
        current[name] = _reg_data(rest)
    return keys


def _reg_string(text, start):
    assert text[start] == '"', text
    out, i = "", start + 1
    while i < len(text):
        ch = text[i]
        if ch == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            out += {"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(nxt, nxt)
            i += 2
            continue
        if ch == '"':
            return out, i + 1
        out += ch
        i += 1
    raise ValueError(f"unterminated string in {text!r}")


def _reg_data(rest):
    if rest.startswith('"'):
        return "REG_SZ", _reg_string(rest, 0)[0]
    if rest.startswith("dword:"):
        return "REG_DWORD", int(rest[6:], 16)
    m = re.match(r"hex(?:\(([0-9a-fA-F]+)\))?:(.*)", rest)
    if not m:
        raise ValueError(f"unknown registry data {rest!r}")
    kind = int(m.group(1), 16) if m.group(1) else 3
    raw = bytes(int(b, 16) for b in m.group(2).replace(" ", "").split(",") if b)
    if kind == 2:
        return "REG_EXPAND_SZ", raw.decode("utf-16-le").rstrip("\0")
    if kind == 7:
        text = raw.decode("utf-16-le").rstrip("\0")
        return "REG_MULTI_SZ", text.split("\0") if text else []
    if kind == 11:
        return "REG_QWORD", int.from_bytes(raw, "little")
    if kind == 1:
        return "REG_SZ", raw.decode("utf-16-le").rstrip("\0")
    if kind == 4:
        return "REG_DWORD", int.from_bytes(raw, "little")
    if kind == 3:
        return "REG_BINARY", raw
    return f"hex({kind:x})", raw


# --- prefixes ----------------------------------------------------------------

def copy_prefix(src, dst):
    """Copies a prefix; Wine's read-only system binaries become hard links."""
    src, dst = Path(src), Path(dst)
    windows = src / "drive_c" / "windows"
    for root, dirs, files in os.walk(src):
        rel = Path(root).relative_to(src)
        (dst / rel).mkdir(parents=True, exist_ok=True)
        shared = Path(root) == windows or windows in Path(root).parents
        for name in dirs + files:
            s, d = Path(root) / name, dst / rel / name
            if s.is_symlink():
                os.symlink(os.readlink(s), d)
                if name in dirs:
                    dirs.remove(name)
            elif name in files:
                if shared and s.suffix.lower() in _SHARED_SUFFIXES:
                    os.link(s, d)
                else:
                    shutil.copy2(s, d)
    shutil.copystat(src, dst)


class Prefix:
    """A fresh copy of the pristine prefix of arch ("win32" or "win64"),
    removed on exit unless the test failed and KH_KEEP_PREFIX=1 is set.
    Prefixes are independent: tests may run many in parallel."""

    def __init__(self, arch, keep=None, user=None, env=None, dpi=None):
        """user: the Windows user name (Wine takes it from $USER), whose
        profile folders are made real folders as in the pristine prefix.
        env: further variables for every program of the prefix (TZ=...,
        DISPLAY= of own_display()). dpi: the display scale, as set_dpi()."""
        if arch not in ALL_ARCHS:
            raise ValueError(f"unknown arch {arch!r}")
        self.arch = arch
        pristine = wine_dir() / f"pristine-{arch}"
        if not (pristine / ".kh-ready").exists():
            subprocess.run([str(REPO / "scripts" / "wine-env"), "prepare"], check=True)
        if "DISPLAY" not in os.environ and "DISPLAY" not in (env or {}):
            raise RuntimeError("no X display: run the tests under xvfb-run (scripts/test does)")
        scratch = wine_dir() / "scenarios"
        scratch.mkdir(parents=True, exist_ok=True)
        self.root = Path(tempfile.mkdtemp(prefix=f"{arch}-", dir=scratch))
        self.path = self.root / "prefix"
        copy_prefix(pristine, self.path)
        self.work = self.root / "work"  # transcripts, plans, shots: outside the prefix
        self.work.mkdir()
        self.keep = keep if keep is not None else os.environ.get("KH_KEEP_PREFIX") == "1"
        self._runs = 0
        self.env = wine_env(self.path)
        self.env.update(env or {})
        self._user = user
        if user:
            self.env.update(USER=user, LOGNAME=user)
        # One Wine server for the prefix's life: every later wine command
        # starts in a fraction of a second instead of booting the prefix.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if user:
            self._make_profile(user)
        if dpi:
            self.set_dpi(dpi)

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc, tb):
        self.close(failed=exc_type is not None)
        return False

    def close(self, failed=False):
        self.shutdown()
        if failed and self.keep:
            print(f"kept prefix {self.path}")
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    # paths

    @property
    def user(self):
        if self._user:
            return self._user
        users = [p.name for p in (self.path / "drive_c" / "users").iterdir() if p.name != "Public"]
        return users[0]

    # The folders a new user's profile has on Windows, where the shell finds
    # them; the temporary folder is the profile's own, as for a real user.
    _PROFILE_FOLDERS = ("Desktop", "Documents", "Favorites", "AppData\\Roaming", "AppData\\Local\\Temp",
                        "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup")

    def _make_profile(self, user):
        home = f"C:\\users\\{user}"
        for folder in self._PROFILE_FOLDERS:
            self.host_path(f"{home}\\{folder}").mkdir(parents=True, exist_ok=True)
        for name in ("TEMP", "TMP"):
            self.reg_add("HKCU\\Environment", name, f"{home}\\AppData\\Local\\Temp")

    def host_path(self, win_path):
        """Linux path of a Windows path of this prefix (C:\\..., Z:\\...)."""
        win_path = str(win_path)
        drive, rest = win_path[0].lower(), win_path[2:].replace("\\", "/").lstrip("/")
        if win_path[1:2] != ":":
            raise ValueError(f"not an absolute Windows path: {win_path}")
        if drive == "z":
            return Path("/") / rest
        target = (self.path / "dosdevices" / f"{drive}:").resolve()
        return _resolve_case(target, rest)

    def win_path(self, host_path):
        """Windows path of a Linux path: C:\\... inside drive_c, else Z:\\...."""
        p = Path(host_path).resolve()
        drive_c = (self.path / "drive_c").resolve()
        if p == drive_c or drive_c in p.parents:
            return "C:\\" + str(p.relative_to(drive_c)).replace("/", "\\").lstrip(".")
        return "Z:" + str(p).replace("/", "\\")

    def copy_in(self, src, win_path):
        """Copies a host file into the prefix; returns the Windows path."""
        dst = self.host_path(win_path)
        dst.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(src, dst)
        return win_path

    # running

    @property
    def runs(self):
        """How many programs run() has started in this prefix."""
        return self._runs

    def run(self, exe, args="", plan=(), timeout=60, grace=10, cwd=None, shots=None, desktop=None, locale=None):
        """Runs exe (a host path or a Windows path) with args (a raw command
        line tail, kept exactly, or a list that is quoted the Windows way)
        under the UI driver, answering windows from plan (a list of on()
        rules). Returns when the program and its child processes have ended
        (children get grace seconds after the program exits, then they are
        ended and a "killed" entry is recorded); files and registry() then
        show their work. shots: folder for shot() pictures.
        desktop: run inside a Wine virtual desktop of that size ("1024x768"),
        for stable screenshots. locale: a Unix locale ("de_DE.UTF-8"), which
        Wine takes as the user's locale of that run (it need not be installed)."""
        self._runs += 1
        n = self._runs
        exe_win = exe if re.match(r"^[A-Za-z]:\\", str(exe)) else self.win_path(exe)
        if not isinstance(args, str):
            args = " ".join(quote_arg(a) for a in args)
        cmdline = quote_arg(exe_win) + (" " + args if args else "")
        cmdfile, planfile, transcript = (self.work / f"{n}.{ext}" for ext in ("cmdline", "plan", "jsonl"))
        cmdfile.write_text(cmdline, encoding="utf-8")
        planfile.write_text("\n".join(r.line() for r in plan) + "\n", encoding="utf-8")
        argv = ["wine", str(program("uidriver.exe")), "--transcript", self.win_path(transcript),
                "--cmdline", self.win_path(cmdfile), "--plan", self.win_path(planfile),
                "--timeout", str(timeout), "--grace", str(grace)]
        if cwd:
            argv += ["--cwd", cwd]
        if shots:
            Path(shots).mkdir(parents=True, exist_ok=True)
            argv += ["--shots", self.win_path(shots)]
        if desktop:
            argv[1:1] = ["explorer", f"/desktop=kh{os.getpid()}x{n},{desktop}"]
        log = self.work / f"{n}.out"
        try:
            self._wine(argv, log, timeout + grace + 60, locale)
        except subprocess.TimeoutExpired:
            self.shutdown()
        stdout = log.read_text(encoding="utf-8", errors="replace")
        entries = []
        if transcript.exists():
            for line in transcript.read_text(encoding="utf-8", errors="replace").splitlines():
                if line.strip():
                    entries.append(json.loads(line))
        errors = [e for e in entries if e["event"] == "error"]
        if errors:
            raise RuntimeError(f"UI driver: {errors[0]['message']}\n{stdout}")
        exits = [e["code"] for e in entries if e["event"] == "exit"]
        timed_out = any(e["event"] == "timeout" for e in entries) or not exits
        return Run(entries, exits[0] if exits else None, timed_out, stdout, Path(shots) if shots else None)

    def _wine(self, argv, log, timeout, locale=None):
        # Output goes to a file, never a pipe: Wine's service processes inherit
        # the handles and would hold a pipe open after the command has ended.
        env = dict(self.env, LC_ALL=locale) if locale else self.env
        with open(log, "wb") as out:
            return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                  timeout=timeout).returncode

    def wine(self, *args, timeout=60, check=True):
        """Runs a Wine command in this prefix (e.g. "cmd", "/c", "dir");
        returns (exit status, output text)."""
        log = self.work / "wine.out"
        code = self._wine(["wine", *args], log, timeout)
        output = log.read_text(encoding="utf-8", errors="replace")
        if check and code != 0:
            raise RuntimeError(f"wine {' '.join(args)} failed ({code}): {output}")
        return code, output

    def set_dpi(self, dpi):
        """Sets the display scale the prefix's programs start with: 96 (100 %),
        120, 144 or 192 pixels per inch. Wine reads the user's LogPixels when a
        process starts; the server is restarted so that no process of the old
        scale (the desktop's) lingers. A wizard at 192 needs a screen larger
        than 1024 x 768: see own_display()."""
        self.reg_add("HKCU\\Control Panel\\Desktop", "LogPixels", int(dpi), kind="REG_DWORD")
        self.shutdown()

    def link_cjk_font(self):
        """Lets the interface fonts fall back to the CJK font of the host
        (fonts-wqy-microhei) for the characters they lack, as Windows links
        its own; Wine links none under a Western locale, and draws boxes.
        Takes effect with the next Wine server (set_dpi() restarts it)."""
        found = subprocess.run(["fc-list", "WenQuanYi Micro Hei"], stdout=subprocess.PIPE, timeout=30).stdout
        if not found.strip():
            raise RuntimeError("no CJK font on the host: scripts/bootstrap installs fonts-wqy-microhei")
        for view in (64, 32) if self.arch == "win64" else (None,):
            for face in ("Tahoma", "Microsoft Sans Serif"):
                self.reg_add("HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink", face,
                             "wqy-microhei.ttc,WenQuanYi Micro Hei", kind="REG_MULTI_SZ", view=view)

    def shutdown(self, timeout=30):
        """Ends every process of the prefix and its Wine server and waits
        until the server has written the registry files (system.reg,
        user.reg) back. A later wine command starts a new server."""
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=timeout)
        except subprocess.TimeoutExpired:
            subprocess.run(["wineserver", "-k9"], env=self.env, timeout=timeout)

    # read-back

    def exists(self, win_path):
        return self.host_path(win_path).exists()

    def read_file(self, win_path):
        return self.host_path(win_path).read_bytes()

    def read_text(self, win_path, encoding="cp1252"):
        return self.read_file(win_path).decode(encoding)

    def listdir(self, win_path):
        return sorted(p.name for p in self.host_path(win_path).iterdir())

    def attributes(self, win_path):
        """The DOS attributes of a file: a set of "readonly", "hidden",
        "system", "directory", "archive". Wine keeps hidden and system in the
        user.DOSATTRIB extended attribute; read-only is the Unix write bit."""
        p = self.host_path(win_path)
        attrs = set()
        try:
            raw = os.getxattr(p, "user.DOSATTRIB").split(b"\0")[0]
            value = int(raw, 16) if raw.lower().startswith(b"0x") else int(raw or b"0")
        except OSError:
            value = 0
        names = {0x1: "readonly", 0x2: "hidden", 0x4: "system", 0x10: "directory", 0x20: "archive"}
        attrs |= {name for bit, name in names.items() if value & bit}
        if not os.stat(p).st_mode & 0o222:
            attrs.add("readonly")
        if p.is_dir():
            attrs.add("directory")
        return attrs

    def registry(self, key, view=None):
        """The key and its subkeys as {path: {name: (type, data)}}, or None
        when the key does not exist. view: 32 or 64; default the native view
        of the prefix (64 in a win64 prefix, where Debian's reg.exe would
        otherwise see the 32-bit view)."""
        if view is None:
            view = 64 if self.arch == "win64" else 32
        out = self.work / "export.reg"
        args = ["reg", "export", key, self.win_path(out), "/y"]
        if self.arch == "win64":
            args.append(f"/reg:{view}")
        code, _ = self.wine(*args, check=False)
        if code != 0 or not out.exists():
            return None
        data = out.read_bytes()
        out.unlink()
        text = data.decode("utf-16") if data[:2] in (b"\xff\xfe", b"\xfe\xff") else data.decode("utf-8", "replace")
        return parse_reg_export(text)

    def reg_value(self, key, name, view=None):
        """(type, data) of one value, or None."""
        tree = self.registry(key, view)
        if not tree:
            return None
        values = next((v for k, v in tree.items() if k.lower() == _long_root(key).lower()), {})
        return values.get(name)

    def reg_add(self, key, name, data, kind="REG_SZ", view=None):
        args = ["reg", "add", key, "/v", name, "/t", kind, "/d", str(data), "/f"]
        if self.arch == "win64":
            args.append(f"/reg:{view or 64}")
        self.wine(*args)


_ROOTS = {"HKLM": "HKEY_LOCAL_MACHINE", "HKCU": "HKEY_CURRENT_USER", "HKCR": "HKEY_CLASSES_ROOT",
          "HKU": "HKEY_USERS", "HKCC": "HKEY_CURRENT_CONFIG"}


def _long_root(key):
    root, _, rest = key.partition("\\")
    return _ROOTS.get(root.upper(), root) + ("\\" + rest if rest else "")


def _resolve_case(base, rest):
    """Follows rest below base ignoring case, as Wine does."""
    p = base
    for part in [x for x in rest.split("/") if x]:
        candidate = p / part
        if not candidate.exists() and p.is_dir():
            match = next((c for c in p.iterdir() if c.name.lower() == part.lower()), None)
            candidate = match if match is not None else candidate
        p = candidate
    return p


@contextlib.contextmanager
def own_display(size="2048x1536"):
    """A private X screen of that size ("WxH") for the block, yielding its
    DISPLAY value (":N") for Prefix(env={"DISPLAY": ...}): for windows too
    large for the shared screen, and for shots no other scenario's window
    can cover."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as announced:
            number = announced.readline().strip()  # Xvfb writes it once it accepts clients
        if not number:
            raise RuntimeError(f"Xvfb did not start (exit {server.poll()})")
        yield f":{number}"
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def screenshot(path, display=None):
    """Saves the whole X screen (the Xvfb of the test run) as an image."""
    env = dict(os.environ)
    if display:
        env["DISPLAY"] = display
    subprocess.run(["import", "-window", "root", str(path)], env=env, check=True, timeout=30)


def bmp_to_png(bmp, png):
    subprocess.run(["convert", str(bmp), str(png)], check=True, timeout=30)


@contextlib.contextmanager
def file_held_open(prefix, win_path):
    """While the block runs, a program of the prefix holds win_path open
    without sharing it, so that it can be neither deleted nor replaced."""
    holder = subprocess.Popen(["wine", str(program("file_holder.exe")), win_path, "kh-unused", "120000"],
                              env=prefix.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        time.sleep(3)  # the holder has opened the file once Wine has started it
        yield
    finally:
        holder.kill()
        holder.wait(timeout=30)
        prefix.shutdown()

"""Closing running applications: a test program shows a window of a known
class and title and notes in a marker file how it ended; installers with
closing rules of each kind run beside it, and the uninstaller applies the
rules kept in Uninstall.DAT before and after its confirmation."""

import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, IDCANCEL, IDNO, IDRETRY, IDYES, Prefix, on, program

PRODUCT = "Closing Demo"
INSTALL_DIR = "C:\\Closing"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
RUNNING = "Target App is running"


class Target:
    """close_target.exe running in the prefix, with its marker file."""

    def __init__(self, prefix, name, mode="normal", lifetime=0):
        self.prefix = prefix
        self.marker = prefix.host_path("C:\\") / f"{name}.marker"
        args = [str(program("close_target.exe")), f"Kh{name}", f"{name} window", prefix.win_path(self.marker), mode]
        if lifetime:
            args.append(str(lifetime))
        self.process = subprocess.Popen(["wine", *args], env=prefix.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while "started" not in self.notes():
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise AssertionError(f"{name} did not start")
            time.sleep(0.1)

    def notes(self):
        return self.marker.read_text().split() if self.marker.exists() else []

    def ended(self, timeout=15):
        try:
            self.process.wait(timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def build(work, name, rules, **options):
    payload = work / f"{name}-payload"
    payload.mkdir()
    (payload / "a.txt").write_bytes(b"alpha")
    manifest = manifests.write_manifest(work / f"{name}.toml", payload, product=PRODUCT, default_dir=INSTALL_DIR,
                                        lists={"close": rules},
                                        sections={"strings": {"99": "%s is running. Close it, then click Retry.",
                                                              "53": "Remove Closing Demo?",
                                                              "101": "Uninstallation cancelled."}},
                                        **options)
    return manifests.build(manifest, work / f"{name}.exe")


def rule(target, action, **passes):
    return dict({"class": f"Kh{target}", "application": "Target App", "action": action}, **passes)


class InstallationPassTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-close-"))
        cls.installers = {action: build(cls.work, action, [rule("Target", action)])
                          for action in ("close", "quit", "ask", "terminate")}

    def install(self, prefix, action, plan=(), timeout=60):
        exe = installs.installer_in(prefix, self.installers[action])
        run = installs.run_installer(prefix, exe, plan=plan, timeout=timeout)
        self.assertFalse(run.timed_out, run.dump())
        self.assertEqual(run.exit_code, 1, run.dump())
        return run

    def test_each_kind_ends_the_program(self):
        # (action, target mode, notes the target leaves, whether it ends)
        cases = [
            ("close", "normal", ["started", "closed"], True),
            ("quit", "normal", ["started", "quit"], True),
            ("terminate", "normal", ["started"], True),
            ("close", "ignore-close", ["started", "close-ignored"], False),
            ("close", "hang", ["started"], False),
        ]
        for arch in ARCHS:
            for action, mode, notes, ends in cases:
                with self.subTest(arch=arch, action=action, mode=mode), Prefix(arch) as prefix:
                    target = Target(prefix, "Target", mode)
                    try:
                        run = self.install(prefix, action)
                        self.assertEqual(run.messages(), [])
                        self.assertEqual(prefix.read_file(INSTALL_DIR + "\\a.txt"), b"alpha", "installation went on")
                        self.assertEqual(target.ended(), ends)
                        self.assertEqual(target.notes(), notes)
                    finally:
                        target.stop()

    def test_asking_waits_for_the_window(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                target = Target(prefix, "Target", lifetime=4000)
                try:
                    run = self.install(prefix, "ask", plan=[on(text=RUNNING).wait(1500).click(IDRETRY)])
                    self.assertGreaterEqual(len(run.messages()), 2, "asked again while the window stayed")
                    self.assertEqual(set(run.messages()),
                                     {"Target App is running. Close it, then click Retry."})
                    self.assertEqual(target.notes(), ["started", "expired"])
                    self.assertEqual(prefix.read_file(INSTALL_DIR + "\\a.txt"), b"alpha")
                finally:
                    target.stop()
                target = Target(prefix, "Target")
                try:
                    prefix.host_path(INSTALL_DIR + "\\a.txt").unlink()
                    run = self.install(prefix, "ask", plan=[on(text=RUNNING).click(IDCANCEL)])
                    self.assertEqual(len(run.messages()), 1, "automatic mode: no cancel message")
                    self.assertFalse(prefix.exists(INSTALL_DIR + "\\a.txt"))
                    self.assertFalse(target.ended(timeout=1))
                finally:
                    target.stop()


class UninstallPassesTest(unittest.TestCase):
    """Rules kept for the uninstallation only: terminating runs before the
    confirmation question, asking after it."""

    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-close-u-"))
        cls.installer = build(cls.work, "kept", [rule("Forced", "terminate", install=False, uninstall=True),
                                                rule("Asked", "ask", install=False, uninstall=True),
                                                rule("Install", "terminate")])

    def test_two_passes_around_the_confirmation(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                forced, asked = Target(prefix, "Forced"), Target(prefix, "Asked")
                try:
                    run = installs.run_installer(prefix, installs.installer_in(prefix, self.installer))
                    self.assertEqual(run.exit_code, 1, run.dump())
                    self.assertFalse(forced.ended(timeout=1), "not an installation rule")
                    data = prefix.read_text(INSTALL_DIR + "\\Uninstall.DAT", encoding="utf-8")
                    section = data[data.index("[AutoClose]"):]
                    self.assertIn("KhForced,,Target App,3\r\n", section)
                    self.assertIn("KhAsked,,Target App,2\r\n", section)
                    self.assertNotIn("KhInstall", data, "installation-only rules are dropped")

                    uninstaller = prefix.reg_value(KEY, "UninstallString", view=32)[1]
                    exe, args = uninstaller[1:].split('" ', 1)
                    run = prefix.run(exe, args, plan=[on(text="Remove Closing Demo?").click(IDNO)])
                    self.assertEqual(run.messages(), ["Remove Closing Demo?"], run.dump())
                    self.assertTrue(forced.ended(), "terminated before the question")
                    self.assertEqual(forced.notes(), ["started"])
                    self.assertFalse(asked.ended(timeout=1), "not asked after No")

                    run = prefix.run(exe, args, plan=[on(text="Remove Closing Demo?").click(IDYES),
                                                      on(text=RUNNING).click(IDCANCEL)])
                    self.assertEqual(run.exit_code, 1, run.dump())
                    self.assertEqual(run.messages(), ["Remove Closing Demo?",
                                                      "Target App is running. Close it, then click Retry.",
                                                      "Uninstallation cancelled."])
                    self.assertTrue(prefix.exists(INSTALL_DIR + "\\a.txt"), "nothing removed after Cancel")
                finally:
                    forced.stop()
                    asked.stop()


if __name__ == "__main__":
    unittest.main()

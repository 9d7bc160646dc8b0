"""Batches, conditional deletions and restart-time replacement, installed for
real in automatic mode: the SET lines of a hostile installation folder reach
the batch and run nothing, the batch's output lands in Install.LOG after its
"Running" line, PAUSE lines vanish, "/b2:" additions become lines; the
package's deletion conditions over real files; a locked existing file is
scheduled, named in the log and the pending-operations value, and replaced by
Wine's own restart processing; a pending deletion of a file this run installs
is taken off the list."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest
from calendar import timegm
from pathlib import Path

import package_tool
from harness import ARCHS, IDNO, Prefix, host_build, on, program

HOSTILE_DIR = r"C:\Tom & Jerry %PATH% ^ (1) & mkdir injected"
SESSION_MANAGER = r"HKLM\SYSTEM\CurrentControlSet\Control\Session Manager"

BATCH_MANIFEST = r"""
[product]
name = "Batch Probe"
version = "1.0"
[batches]
post_install = '''>vars.txt set
echo captured line one
  @pause
echo captured line two'''
[flags]
always_write_log = true
log_post_install_batch_title = true
[[files]]
source = "payload"
"""

DELETE_MANIFEST = r'''
[product]
name = "Delete Probe"
version = "1.0"
[flags]
always_write_log = true
[[files]]
source = "payload"
{deletes}
'''

# name, size, when, value, deleted; every file is last written 2024-03-07 15:04:09 UTC
DELETIONS = [
    ("always.txt", 5, "always", "", True),
    ("same-day.txt", 5, "time-equals", "7-Mar-2024", True),
    ("log-form.txt", 5, "time-equals", "7-Mar-2024 3:04:09p", True),
    ("one-second-later.txt", 5, "time-equals", "7-Mar-2024 3:04:10p", False),
    ("zone.txt", 5, "time-equals", "2024-03-07 16:04:09 +0100", True),
    ("from-earlier.txt", 5, "time-from", "March 7th, 2024 15:00", True),
    ("from-next-day.txt", 5, "time-from", "3/8/2024", False),
    ("until-same-date.txt", 5, "time-until", "Thu, 7 Mar 2024", True),
    ("until-day-before.txt", 5, "time-until", "3/6/24", False),
    ("empty.txt", 0, "size-equals", "0", True),
    ("not-empty.txt", 5, "size-equals", "0", False),
    ("at-least-0.txt", 5, "size-at-least", "0", True),
    ("at-least-6.txt", 5, "size-at-least", "6", False),
    ("at-most-5.txt", 5, "size-at-most", "5", True),
    ("at-most-4.txt", 5, "size-at-most", "4", False),
]
STAMP = timegm((2024, 3, 7, 15, 4, 9))

REPLACE_MANIFEST = r'''
[product]
name = "Replace Probe"
version = "1.0"
[flags]
always_write_log = true
replace_new_files_at_restart = true
restart_question_in_automatic_mode = true
[[files]]
source = "payload"
'''


def build(tmp, name, manifest, payload):
    folder = tmp / name
    (folder / "payload").mkdir(parents=True)
    for rel, content in payload.items():
        (folder / "payload" / rel).write_bytes(content)
    (folder / "setup.toml").write_text(manifest)
    out = folder / "setup.exe"
    subprocess.run([str(host_build() / "bin" / "keelhold-build"), "build", str(folder / "setup.toml"),
                    "-o", str(out), "--runtime", str(program("keelhold-setup.exe")), "--quiet"], check=True)
    return out


def toml_text(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


PENDING_MANIFEST = r'''
[product]
name = "Pending Probe"
version = "1.0"
[flags]
always_write_log = true
[[files]]
source = "payload"
'''


def set_pending_operations(prefix, texts):
    """PendingFileRenameOperations as the system writes it, empty texts
    included (reg.exe cannot write those, a .reg import can; in an ANSI .reg
    file hex(7) holds ANSI bytes)."""
    data = "".join(t + "\0" for t in texts) + "\0"
    hexbytes = ",".join(f"{b:02x}" for b in data.encode("ascii"))
    host = prefix.work / "pending.reg"
    host.write_text("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager]\r\n"
                    f'"PendingFileRenameOperations"=hex(7):{hexbytes}\r\n')
    prefix.wine("regedit", "/s", prefix.win_path(host))


class BatchesAndDeletions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(prefix="kh-records-"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def install(self, prefix, setup, args, plan=()):
        prefix.copy_in(setup, r"C:\Downloads\setup.exe")
        run = prefix.run(r"C:\Downloads\setup.exe", args, plan=plan, timeout=120)
        self.assertEqual(run.exit_code, 1, run.dump())
        return run

    def test_batch_sees_a_hostile_folder_verbatim(self):
        setup = build(self.tmp, "batch", BATCH_MANIFEST, {"app.txt": b"app\r\n"})
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                self.install(prefix, setup, f'/a /d:"{HOSTILE_DIR}" /b2:"echo added one~~echo added two"')
                vars_txt = prefix.read_text(HOSTILE_DIR + r"\vars.txt")
                self.assertIn("\r\nInstallDir=" + HOSTILE_DIR + "\r\n", "\r\n" + vars_txt)
                self.assertIn("\r\nInstallDrive=C:\r\n", vars_txt)
                self.assertIn("\r\nProductName=Batch Probe\r\n", vars_txt)
                self.assertFalse(prefix.exists(HOSTILE_DIR + r"\injected"))
                self.assertFalse(prefix.exists(r"C:\injected"))
                self.assertFalse(prefix.exists(HOSTILE_DIR + r"\SETUPBAT.BAT"))
                log = prefix.read_text(HOSTILE_DIR + r"\Install.LOG")
                self.assertIn("\r\nRunning Post-Installation Batch...\r\ncaptured line one\r\ncaptured line two\r\n"
                              "added one\r\nadded two\r\n\r\n", log)

    def test_conditional_deletions_over_real_files(self):
        deletes = "".join(
            f'[[delete]]\npattern = "C:\\\\kh-del\\\\{name}"\nwhen = "{when}"\nvalue = "{toml_text(value)}"\n'
            for name, _, when, value, _ in DELETIONS)
        setup = build(self.tmp, "delete", DELETE_MANIFEST.format(deletes=deletes), {"app.txt": b"app"})
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                folder = Path(prefix.host_path("C:\\")) / "kh-del"
                folder.mkdir()
                for name, size, _, _, _ in DELETIONS:
                    (folder / name).write_bytes(b"x" * size)
                    os.utime(folder / name, (STAMP, STAMP))
                self.install(prefix, setup, r'/a /d:"C:\DeleteProbe"')
                log = prefix.read_text(r"C:\DeleteProbe\Install.LOG")
                for name, _, _, _, deleted in DELETIONS:
                    path = "C:\\kh-del\\" + name
                    self.assertEqual(prefix.exists(path), not deleted, name)
                    self.assertEqual(f"Deleted file: {path}\r\n" in log, deleted, name)

    def test_an_unreadable_date_is_a_damaged_package(self):
        # The builder refuses such a date: the damage is put into a sound
        # package. Found when the package is read, it ends the run before
        # anything changed, even when only the uninstaller would read it.
        for name, flags in (("install", ""), ("uninstall only", "install = false\nuninstall = true\n")):
            deletes = ('[[delete]]\npattern = "C:\\\\kh-del\\\\*.txt"\nwhen = "time-from"\nvalue = "2024-03-07"\n'
                       + flags)
            setup = build(self.tmp, f"bad-date-{name.replace(' ', '-')}", DELETE_MANIFEST.format(deletes=deletes),
                          {"app.txt": b"app"})
            installer = package_tool.Installer(setup.read_bytes())
            block = installer.settings()
            self.assertEqual(block.count(b"2024-03-07"), 1)
            installer.set_settings(block.replace(b"2024-03-07", b"2024-02-30"))
            setup.write_bytes(installer.bytes())
            with self.subTest(deletion=name), Prefix(ARCHS[0]) as prefix:
                folder = Path(prefix.host_path("C:\\")) / "kh-del"
                folder.mkdir()
                (folder / "keep.txt").write_bytes(b"x")
                run = self.install(prefix, setup, r'/a /d:"C:\BadDate"')
                self.assertTrue(any("65" in m for m in run.messages()), run.dump())
                self.assertTrue(prefix.exists(r"C:\kh-del\keep.txt"))
                self.assertFalse(prefix.exists(r"C:\BadDate"), "the run changed something first")

    def test_a_pending_deletion_of_an_installed_file_leaves_the_list(self):
        setup = build(self.tmp, "pending", PENDING_MANIFEST, {"app.txt": b"installed again"})
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                # The session's start does Wine's restart processing: start it
                # before the value is put in place.
                prefix.wine("cmd", "/c", "echo")
                set_pending_operations(prefix, ["\\??\\C:\\PendProbe\\app.txt", "",
                                                "\\??\\C:\\elsewhere\\other.txt", ""])
                self.install(prefix, setup, r'/a /d:"C:\PendProbe"')
                log = prefix.read_text(r"C:\PendProbe\Install.LOG")
                self.assertIn('File "c:\\pendprobe\\app.txt" was removed from the list of pending deletions.\r\n',
                              log)
                pending = prefix.reg_value(SESSION_MANAGER, "PendingFileRenameOperations")
                self.assertIsNotNone(pending)
                self.assertEqual([t.lower() for t in pending[1] if t], ["\\??\\c:\\elsewhere\\other.txt"])
                self.assertEqual(prefix.read_file(r"C:\PendProbe\app.txt"), b"installed again")

    def test_a_locked_file_is_replaced_at_the_next_restart(self):
        setup = build(self.tmp, "replace", REPLACE_MANIFEST, {"locked.dll": b"new content"})
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                target = Path(prefix.host_path("C:\\")) / "ReplaceProbe"
                target.mkdir()
                (target / "locked.dll").write_bytes(b"old content")
                holder = subprocess.Popen(
                    ["wine", str(program("file_holder.exe")), r"C:\ReplaceProbe\locked.dll", "kh-none", "30000"],
                    env=prefix.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    time.sleep(3)
                    # Not now: Wine would process the renames while the file is still held.
                    run = self.install(prefix, setup, r'/a /d:"C:\ReplaceProbe"',
                                       plan=[on(text="must be restarted").click(IDNO)])
                    self.assertTrue(any("must be restarted" in m for m in run.messages()), run.dump())
                finally:
                    holder.kill()
                    holder.wait()
                log = prefix.read_text(r"C:\ReplaceProbe\Install.LOG")
                self.assertIn('"C:\\ReplaceProbe\\locked.dll" was successfully registered for replacement.\r\n'
                              'Temporary file is "', log)
                self.assertIn("Reboot will be required.\r\n", log)
                # Read while the prefix's server lives: a new Wine session starts
                # with the restart processing, like a booting Windows.
                pending = prefix.reg_value(SESSION_MANAGER, "PendingFileRenameOperations")
                self.assertIsNotNone(pending)
                texts = [t.lower() for t in pending[1]]
                self.assertEqual(texts[-1], "!\\??\\c:\\replaceprobe\\locked.dll", texts)
                self.assertTrue(texts[-2].startswith("\\??\\c:\\") and texts[-2].endswith(".tmp"), texts)
                self.assertEqual(prefix.read_file(r"C:\ReplaceProbe\locked.dll"), b"old content")
                prefix.wine("wineboot", "-r", timeout=120)
                prefix.shutdown()
                self.assertEqual(prefix.read_file(r"C:\ReplaceProbe\locked.dll"), b"new content")


if __name__ == "__main__":
    unittest.main()

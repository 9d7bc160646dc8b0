"""A cancel during the install sequence, at each of its waits: the pre-install
batch, the two pauses around the data check, the pause after the files, the
pause after the uninstaller's registration (before Uninstall.DAT) and the
last one before the end. Yes to the question takes back what the run did and
ends with the cancel message: the files, the folders, the registry value and
the uninstall entry are gone, and the user's own file stays. Over an earlier
installation the run is kept registered instead, and its uninstaller removes
everything."""

import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, IDOK, IDYES, Prefix, on

PRODUCT = "KH Cancelled"
INSTALL_DIR = "C:\\KH Cancelled"
UNINSTALL_DIR = INSTALL_DIR + "\\uninstall"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
VALUE_KEY = "HKLM\\Software\\KH Cancelled Values"
USER_FILE = "C:\\kh-users-own.txt"
PRE_MARK = "C:\\kh-cancel-pre.mark"
QUESTION, CANCELLED = "Stop the installation?", "Stopped."
# Status texts that tell the waits apart.
STATUS = {"batches": "Batches done.", "verifying": "Checking the data.", "shortcuts": "Shortcuts done.",
          "finishing": "Finishing."}
FILES_DONE = installs.language_string(54).replace("<product>", PRODUCT)
CANCEL = 1003
PAUSE_MS = 4000

# (case, rule that clicks Cancel, the status shown when it did; None: any
# status before the batches ended).
POINTS = [
    ("pre-install batch", on(has_id=1007, times=1).wait(900), None),
    ("before the data check", on(text=STATUS["batches"], times=1).wait(300), STATUS["batches"]),
    ("after the data check", on(text=STATUS["verifying"], times=1).wait(300), STATUS["verifying"]),
    # Past the pause after the check and the few small files, inside the next.
    ("after the files", on(text=STATUS["verifying"], times=1).wait(PAUSE_MS + 1500), FILES_DONE),
    ("after the registration", on(text=STATUS["shortcuts"], times=1).wait(1200), STATUS["shortcuts"]),
    ("before the end", on(text=STATUS["finishing"], times=1).wait(1200), STATUS["finishing"]),
]


def status_at_question(run):
    """The progress window's status line when the cancel question appeared."""
    status = None
    for state in run.windows():
        if state["kind"] == "messagebox" and state["message"] == QUESTION:
            return status
        for control in state.get("controls", []):
            if control.get("id") == 1011:
                status = control.get("text")
    return status


class InstallCancel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-cancel-"))
        payload = cls.work / "payload"
        cls.files = installs.make_tree(payload, 40, seed=23, depth=2)
        strings = {"28": QUESTION, "98": CANCELLED, "8": STATUS["batches"], "62": STATUS["verifying"],
                   "32": STATUS["shortcuts"], "36": STATUS["finishing"]}
        manifest = manifests.write_manifest(
            cls.work / "cancel.toml", payload, product=PRODUCT, version="1.0", default_dir=INSTALL_DIR,
            uninstall_subfolder="uninstall", progress_window=True,
            flags={"start_menu_page": False, "choose_directory_page": False},
            sections={"install": {"automatic": "command-line"}, "window": {"minimum_step_time": PAUSE_MS},
                      "pages": {"licences": [], "readmes": []}, "strings": strings,
                      "batches": {"pre_install": f"echo pre> {PRE_MARK}\r\nping -n 3 127.0.0.1 > nul"}},
            lists={"registry": [{"key": "\\HKLM\\Software\\KH Cancelled Values", "name": "Dir",
                                 "data": "%InstallDir%"}]})
        cls.installer = manifests.build(manifest, cls.work / "cancel.exe")

    def plan(self, rule):
        return [on(text="Welcome to the installation", times=1).click(1001), rule.click(CANCEL), on(text=QUESTION).click(IDYES), on(text=CANCELLED).click(IDOK),
                on(has_id=1027, times=1).click(1001)]

    def installed(self, prefix):
        return [rel for rel in self.files if prefix.exists(INSTALL_DIR + "\\" + rel.replace("/", "\\"))]

    def check_removed(self, prefix):
        self.assertFalse(prefix.exists(INSTALL_DIR), prefix.listdir(INSTALL_DIR) if prefix.exists(INSTALL_DIR) else "")
        self.assertIsNone(prefix.registry(KEY, view=32), "the uninstall entry stayed")
        self.assertIsNone(prefix.reg_value(VALUE_KEY, "Dir", view=32), "the registry value stayed")
        self.assertEqual(prefix.read_file(USER_FILE), b"mine")

    def test_cancel_at_each_wait(self):
        for arch in ARCHS:
            for case, rule, status in POINTS:
                with self.subTest(arch=arch, case=case), Prefix(arch) as prefix:
                    prefix.host_path(USER_FILE).write_bytes(b"mine")
                    exe = installs.installer_in(prefix, self.installer)
                    run = prefix.run(exe, "", plan=self.plan(rule), timeout=150, grace=20)
                    self.assertEqual(run.exit_code, 1, run.dump())
                    self.assertFalse(run.timed_out, run.dump())
                    self.assertEqual([m for m in run.messages() if m in (QUESTION, CANCELLED)],
                                     [QUESTION, CANCELLED], run.dump())
                    shown = status_at_question(run)
                    if status is not None:
                        self.assertEqual(shown, status, "the cancel came at another point")
                    else:
                        self.assertNotIn(shown, STATUS.values(), "the cancel came after the batch")
                        self.assertTrue(prefix.exists(PRE_MARK), "the batch had not started")
                    self.check_removed(prefix)
                    # Nobody ran an uninstallation: none is logged.
                    log = f"C:\\users\\{prefix.user}\\Temp\\{PRODUCT} Uninstall.LOG"
                    self.assertFalse(prefix.exists(log), "the rollback left an uninstall log")

    def test_cancel_over_an_earlier_installation(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                prefix.host_path(USER_FILE).write_bytes(b"mine")
                exe = installs.installer_in(prefix, self.installer)
                run = prefix.run(exe, "/a", timeout=150)
                self.assertEqual(run.exit_code, 1, run.dump())
                _, rule, _ = POINTS[3]
                run = prefix.run(exe, "", plan=self.plan(rule), timeout=150, grace=20)
                self.assertEqual(run.exit_code, 1, run.dump())
                self.assertIn(CANCELLED, run.messages())
                # Nothing brings back what the run replaced: it stays, registered.
                self.assertEqual(self.installed(prefix), list(self.files))
                command = prefix.reg_value(KEY, "QuietUninstallString", view=32)
                self.assertIsNotNone(command, "the entry went")
                program_path, args = command[1][1:].split('"', 1)
                run = prefix.run(program_path, args.strip(), timeout=90, grace=30)
                self.assertEqual(run.exit_code, 0, run.dump())
                self.check_removed(prefix)


if __name__ == "__main__":
    unittest.main()

"""The choose-directory page: typed folders one by one, each refused with its
message (the page then comes again) or accepted (the product goes there),
and the space labels of the chosen drive, with a small tmpfs drive letter
for too little space."""

import os
import re
import shutil
import tempfile
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, IDNO, IDYES, Prefix, on

STRINGS = {
    "14": "Not a valid folder.",
    "16": "No drive %c:.",
    "17": "Not a drive root.",
    "18": "Not directly in %s.",
    "19": "Needs %s on %c:, only %s free. Go on?",
    "22": "Use existing %s?",
    "23": "Create %s?",
    "25": "Could not create the folder",
    "24": "Choose Folder",
    "30": "ASCII only.",
    "66": "No network folders.",
    "90": "&Install",
    "92": "Space required:",
    "93": "Space available:",
    "98": "Installation cancelled.",
}
CANCELLED = STRINGS["98"]
PAGE = 1015  # the directory edit control marks the page


def build(work, name, files=None, flags=None):
    payload = work / name
    payload.mkdir()
    for rel, data in (files or {"a.txt": b"alpha"}).items():
        (payload / rel).write_bytes(data)
    all_flags = {"choose_directory_page": True, "no_greeting": True, "no_summary": True}
    all_flags.update(flags or {})
    manifest = manifests.write_manifest(work / f"{name}.toml", payload, product="Chooser", default_dir="C:\\Chosen",
                                        flags=all_flags,
                                        sections={"install": {"automatic": "command-line"}, "strings": STRINGS,
                                                  "package": {"compression": False}})
    return manifests.build(manifest, work / f"{name}.exe")


class ChooseDirectoryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-choose-"))
        cls.plain = build(cls.work, "plain")
        cls.strict = build(cls.work, "strict", flags={"refuse_network_directories": True, "ascii_directory_only": True,
                                                      "confirm_directory": True})
        cls.big = build(cls.work, "big", files={"huge.bin": os.urandom(3 * 1024 * 1024)})

    def choose(self, prefix, installer, typed, answers=(), args=""):
        """Types into the page once, answers the questions, cancels the page
        if it comes again."""
        exe = prefix.copy_in(installer, f"C:\\installers\\{installer.name}")
        plan = [on(has_id=PAGE, times=1).type(PAGE, typed).click(1001)]
        plan += [on(text=text).click(button) for text, button in answers]
        plan += [on(has_id=PAGE).click(1003)]
        run = prefix.run(exe, args, plan=plan, timeout=60)
        self.assertFalse(run.timed_out, run.dump())
        self.assertEqual(run.exit_code, 1, run.dump())
        return run

    def test_typed_folders(self):
        # (installer, typed text, messages shown in order, where the product goes)
        cases = [
            ("plain", "   ", [CANCELLED], None),
            ("plain", "relative\\dir", ["Not a valid folder.\r\n\r\nrelative\\dir", CANCELLED], None),
            ("plain", "C:\\a\\\\b", ["Not a valid folder.\r\n\r\nC:\\a\\\\b", CANCELLED], None),
            ("plain", "C:\\a|b", ["Not a valid folder.\r\n\r\nC:\\a|b", CANCELLED], None),
            ("plain", "1:\\x", ["Not a valid folder.\r\n\r\n1:\\x", CANCELLED], None),
            ("plain", "C:", ["Not a valid folder.\r\n\r\nC:", CANCELLED], None),
            ("plain", "R:\\Missing", ["No drive R:.", CANCELLED], None),
            ("plain", "C:\\", ["Not a drive root.", CANCELLED], None),
            ("plain", "C:\\Program Files", ["Not directly in C:\\Program Files.", CANCELLED], None),
            ("plain", "C:\\Program Files\\", ["Not directly in C:\\Program Files.", CANCELLED], None),
            ("plain", " \"C:\\Program Files\\Chooser\" ", [], "C:\\Program Files\\Chooser"),
            ("plain", "C:\\a", [], "C:\\a"),
            ("strict", "\\\\server\\share\\x", ["No network folders.", CANCELLED], None),
            ("strict", "C:\\Über", ["ASCII only.", CANCELLED], None),
            ("strict", "C:\\New Place", ["Create C:\\New Place?"], "C:\\New Place"),
            ("strict", "C:\\Existing", ["Use existing C:\\Existing?"], "C:\\Existing"),
            ("plain", "C:\\blocker\\sub",
             [re.compile(r"Could not create the folder\r\nC:\\blocker\\sub\r\n\r\n\S.*", re.S), CANCELLED], None),
        ]
        installers = {"plain": self.plain, "strict": self.strict}
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                prefix.host_path("C:\\").joinpath("blocker").write_text("a file where a folder would go")
                prefix.host_path("C:\\").joinpath("Existing").mkdir()
                for name, typed, messages, target in cases:
                    with self.subTest(typed=typed):
                        run = self.choose(prefix, installers[name], typed,
                                          answers=[("Create", IDYES), ("Use existing", IDYES)])
                        self.assertEqual(len(run.messages()), len(messages), run.dump())
                        for shown, expected in zip(run.messages(), messages):
                            if isinstance(expected, re.Pattern):
                                self.assertRegex(shown, expected)
                            else:
                                self.assertEqual(shown, expected)
                        if target:
                            self.assertEqual(prefix.read_file(target + "\\a.txt"), b"alpha")
                            # Gone by hand: the next case is a new installation again.
                            shutil.rmtree(prefix.host_path(target))

    def test_page_texts_and_space_labels(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = self.choose(prefix, self.plain, "C:\\Labels")
                page = [w for w in run.windows() if any(c["id"] == PAGE for c in w.get("controls", []))][0]
                texts = {c["id"]: c["text"] for c in page["controls"]}
                self.assertEqual(page["title"], "Chooser Setup", "the header layout")
                self.assertEqual(texts[1035], "Choose Folder")
                self.assertEqual(texts[1034], "Chooser")
                self.assertEqual(texts[PAGE], "C:\\Chosen")
                self.assertEqual(texts[1001], "&Install")
                self.assertRegex(texts[1036], r"^Space required: \d+\.\d\d KB$")
                self.assertRegex(texts[1037], r"^Space available: \d+\.\d\d [KMGT]B$")

    @unittest.skipUnless(installs.can_mount(), "needs root to mount a small tmpfs")
    def test_too_little_space(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                with installs.small_drive(prefix) as mount:
                    run = self.choose(prefix, self.big, "Q:\\Big", answers=[("Needs", IDNO)], args='/d:"Q:\\Big"')
                    self.assertEqual(len(run.messages()), 2, run.dump())
                    question = re.fullmatch(r"Needs (3\.\d\d MB) on Q:, only (\d+\.\d\d [KM]B) free\. Go on\?",
                                            run.messages()[0])
                    self.assertTrue(question, run.messages())
                    self.assertEqual(run.messages()[1], CANCELLED)
                    page = [w for w in run.windows() if any(c["id"] == PAGE for c in w.get("controls", []))][0]
                    texts = {c["id"]: c["text"] for c in page["controls"]}
                    self.assertEqual(texts[1036], "Space required: " + question.group(1))
                    self.assertEqual(texts[1037], "Space available: " + question.group(2))
                    self.assertFalse((mount / "Big").exists(), "No returns to the page")


if __name__ == "__main__":
    unittest.main()

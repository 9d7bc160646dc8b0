"""The builder's own translations as a user meets them: every built-in
language's page texts on the language page, switched live, and the user's
language preselected under a prefix running in that locale."""

import subprocess
import tempfile
import unittest
from pathlib import Path

import manifests
from harness import ARCHS, Prefix, on
from wizard_packages import control

PAGE_TEXTS = {1009: "82", 1001: "48", 1003: "49"}  # control: string; the plain layout's title is 94

# Unix locale of the run -> the entry the page starts on.
PRESELECTED = (
    ("en_US.UTF-8", "English"),
    ("de_DE.UTF-8", "Deutsch"),
    ("de_AT.UTF-8", "Deutsch"),       # another region, the same language name
    ("ja_JP.UTF-8", "日本語"),
    ("ru_RU.UTF-8", "русский"),
    ("zh_CN.UTF-8", "中文 (简体)"),
    ("zh_TW.UTF-8", "中文 (繁體)"),   # the whole name tells the scripts apart
    ("pt_PT.UTF-8", "português"),     # Windows names both Portuguese locales alike
    ("nb_NO.UTF-8", "norsk bokmål"),
    ("th_TH.UTF-8", "English"),       # no Thai table: English
)


def build_all_languages(work, names):
    """An installer listing every built-in language and giving no text:
    returns (path, {language: {number: text}}) as the package holds them."""
    payload = work / "payload"
    payload.mkdir()
    (payload / "app.txt").write_text("app\n")
    manifest = manifests.write_manifest(work / "all.toml", payload, product="Poly", default_dir="C:\\Poly",
                                        sections={"install": {"automatic": "off"},
                                                  "pages": {"language_layout": "plain"},
                                                  "strings": {"languages": names}}, log_strings=False)
    exe = work / "all.exe"
    built = subprocess.run([str(manifests.builder()), "build", str(manifest), "-o", str(exe)],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    log = built.stdout.decode("utf-8", errors="replace")
    if built.returncode != 0 or "warning" in log:
        raise AssertionError(f"the build fell back or failed:\n{log}")
    return exe, manifests.string_tables(exe)


class BuiltinLanguages(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.names = manifests.builtin_languages()
        cls.exe, cls.tables = build_all_languages(Path(cls.tmp.name), cls.names)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def language_pages(self, run):
        return [w for w in run.windows("dialog") if control(w, 1017) and control(w, 1009)]

    def check_texts(self, page, name):
        table = self.tables[name]
        self.assertEqual(page["title"], table["94"], name)
        for control_id, number in PAGE_TEXTS.items():
            self.assertEqual(control(page, control_id)["text"], table[number], f"{name} {control_id}")

    def test_every_table_is_complete_and_shown_live(self):
        english = self.tables["English"]
        for name in self.names:
            for number, text in english.items():
                if text:
                    self.assertTrue(self.tables[name][number], f"{name}: string {number} is empty")
        # Pick each language in turn: each pick must retitle the page in it.
        plan = [on(has_id=1017, times=1).pick(1017, "\t" + self.names[1]).wait(100)]
        for k in range(1, len(self.names)):
            rule = on(has_id=1017, text=self.tables[self.names[k]]["82"], times=1)
            plan.append(rule.pick(1017, "\t" + self.names[k + 1]).wait(100) if k + 1 < len(self.names)
                        else rule.click(1003))
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = prefix.run(str(self.exe), "", plan=plan, timeout=120, locale="en_US.UTF-8")
                self.assertEqual(run.exit_code, 1, run.dump())
                pages = self.language_pages(run)
                self.assertEqual(control(pages[0], 1017)["items"], ["\t" + n for n in self.names])
                for k, name in enumerate(self.names):
                    shown = [p for p in pages if control(p, 1017)["sel"] == k]
                    self.assertTrue(shown, f"{name} was never selected\n{run.dump()}")
                    self.check_texts(shown[-1], name)

    def test_the_users_language_is_preselected(self):
        for arch in ARCHS:
            with Prefix(arch) as prefix:
                for locale, expected in PRESELECTED:
                    with self.subTest(arch=arch, locale=locale):
                        run = prefix.run(str(self.exe), "", plan=[on(has_id=1017, times=1).click(1003)],
                                         timeout=60, locale=locale)
                        self.assertEqual(run.exit_code, 1, run.dump())
                        first = self.language_pages(run)[0]
                        self.assertEqual(control(first, 1017)["sel"], self.names.index(expected), run.dump())
                        self.check_texts(first, expected)


if __name__ == "__main__":
    unittest.main()

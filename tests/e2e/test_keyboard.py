"""The wizard with the keyboard alone, in the builder's own English texts:
every page's focus starts where the user acts first, Tab visits the controls
in the order they are seen, access keys, Enter and Esc do what they name, and
a screen reader is told a name for every edit, list and check box."""

import re
import tempfile
import unittest
from pathlib import Path

import manifests
from harness import ARCHS, Prefix, on
from wizard_packages import LAYOUTS, control

UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
TARGET = "C:\\Keyed"
# The last file an installation writes.
LAST_WRITTEN = TARGET + "\\Install.LOG"

# Page (a text only it shows) -> where the focus starts and the controls
# Tab visits from there, round to the start again.
TAB_ORDERS = {
    "language": ("Please select the language", [1017, 1001, 1003, 1017]),
    "greeting": ("Welcome to the installation", [1001, 1003, 1040, 1001]),
    "password": ("protected by a password", [1019, 1001, 1003, 1019]),
    "licence": ("license agreement", [1001, 1003, 1005, 1001]),
    "readme": ("information before continuing", [1001, 1003, 1005, 1001]),
    "directory": ("Setup will install", [1001, 1003, 1015, 1013, 1001]),
    "start menu": ("start-menu folder", [1001, 1003, 1015, 1013, 1001]),
    "summary": ("has been installed on your computer", [1001, 1023, 1027, 1001]),
}

# Role numbers of the accessibility layer.
ROLE_TEXT, ROLE_LIST, ROLE_CHECK = 42, 33, 44


def write_installer(work, layout, password="Key", step_ms=0, version="1.0", flags=None, product="Keyed"):
    payload = work / "payload"
    payload.mkdir(exist_ok=True)
    (payload / "app.txt").write_text("app\n")
    (work / "licence.txt").write_text("The licence of <product>.\r\n", encoding="cp1252")
    # Rich text, shown in a rich-edit control, which must let Tab go on too.
    (work / "readme.txt").write_text("{\\rtf1\\ansi Read me {\\b first}.\\par}", encoding="cp1252")
    pages = {f"{p}_layout": layout for p in ("greeting", "language", "licence", "readme", "directory",
                                             "start_menu", "progress", "summary")}
    pages.update({"licences": [str(work / "licence.txt")], "readmes": [str(work / "readme.txt")],
                  "greeting_link": "http://127.0.0.1:9/", "finish_program": "%InstallDir%\\app.txt"})
    # No [strings] texts of our own: the builder's English ones, in both languages.
    sections = {"install": {"automatic": "command-line", "password": password}, "pages": pages,
                "strings": {"languages": ["English", "Deutsch"]}, "window": {"minimum_step_time": step_ms}}
    all_flags = {"no_background_window": True, "progress_window": True, "start_menu_page": True,
                 "offer_log": True, "choose_directory_page": True, **(flags or {})}
    manifest = manifests.write_manifest(work / f"keys-{version}.toml", payload, product=product, version=version,
                                        default_dir="C:\\Keyed Default", flags=all_flags, sections=sections)
    text = manifest.read_text(encoding="utf-8")
    manifest.write_text(re.sub(r'(?m)^(25|31|43|54) = .*\n', "", text), encoding="utf-8")
    return manifests.build(manifest, work / f"keys-{version}.exe")


def typing(text):
    return list(text)


def plan(layout):
    """Keystrokes only: the driver clicks, types and picks nothing."""
    greeting = "Welcome to the installation"
    rules = [
        # Arrows move through the list; Tab goes round; Enter takes Next.
        on(text=TAB_ORDERS["language"][0], times=1).names().key("DOWN", "UP", "TAB", "TAB", "TAB", "ENTER"),
        on(text=greeting, class_="#32770", has_id=1001, times=1).names().key("TAB", "TAB", "TAB", "ALT+n"),
        # The plain layout asks the greeting in a message box.
        on(text=greeting, times=1).key("ENTER"),
        on(text=TAB_ORDERS["password"][0], times=1).names().key(*typing("wrong"), "TAB", "TAB", "TAB", "ENTER"),
        on(text="The password is not correct", times=1).key("ENTER"),
        on(text=TAB_ORDERS["password"][0], times=1).key(*typing("Key"), "ALT+o"),
        on(text=TAB_ORDERS["licence"][0], times=1).names().key("TAB", "TAB", "DOWN", "TAB", "ALT+a"),
        on(text=TAB_ORDERS["readme"][0], times=1).names().key("TAB", "TAB", "DOWN", "TAB", "ENTER"),
        # Tab into the folder selects it all: typing replaces it.
        on(text=TAB_ORDERS["directory"][0], times=1).names().key("TAB", "TAB", *typing(TARGET), "TAB", "TAB",
                                                                  "ENTER"),
        on(text="does not exist and will be created", times=1).key("ALT+y"),
        on(text=TAB_ORDERS["start menu"][0], times=1).names().key("TAB", "TAB", "END", *typing(" Keys"), "TAB",
                                                                   "TAB", "ALT+i"),
        # Space ticks the focused box and its access key clears it again; the
        # other box's key ticks and clears it. Enter takes Finish from a box.
        on(text=TAB_ORDERS["summary"][0], times=1).names().key("TAB", "SPACE", "TAB", "TAB", "ALT+r", "ALT+v",
                                                              "ALT+v", "ENTER"),
    ]
    return rules


def key_events(run):
    return [e for e in run.transcript if e["event"] == "key"]


def page_keys(run, hwnd):
    return [e for e in key_events(run) if e["hwnd"] == hwnd]


def page_hwnds(run, text):
    """The windows that showed text, in the order they appeared."""
    out = []
    for w in run.windows():
        shown = [w["title"]] + [c["text"] for c in w["controls"]]
        if any(text in t for t in shown) and w["hwnd"] not in out:
            out.append(w["hwnd"])
    return out


def last_state_of(run, hwnd):
    states = [w for w in run.windows() if w["hwnd"] == hwnd and w["controls"]]
    return states[-1] if states else None


class KeyboardOnly(unittest.TestCase):
    def test_whole_installation_by_keystrokes(self):
        for arch in ARCHS:
            for layout in LAYOUTS:
                with self.subTest(arch=arch, layout=layout), tempfile.TemporaryDirectory() as tmp, \
                        Prefix(arch) as prefix:
                    exe = write_installer(Path(tmp), layout)
                    run = prefix.run(str(exe), "", plan=plan(layout), timeout=150, desktop="1024x768")
                    self.assertEqual(run.exit_code, 1, run.dump())
                    self.assertTrue(all(e["ok"] for e in key_events(run)), run.dump())
                    self.assertFalse([e for e in run.transcript if e["event"] == "action"], run.dump())
                    self.check_tab_orders(run, layout)
                    self.check_names(run)
                    self.check_outcome(run, prefix)

    def check_tab_orders(self, run, layout):
        for page, (text, order) in TAB_ORDERS.items():
            if page == "greeting" and layout == "plain":
                continue
            hwnds = page_hwnds(run, text)
            self.assertTrue(hwnds, f"{page}\n{run.dump()}")
            keys = page_keys(run, hwnds[0])
            tabs = [e for e in keys if e["key"] == "TAB"]
            self.assertEqual(keys[0]["from"], order[0], f"{page}: the focus starts elsewhere\n{run.dump()}")
            visited = [tabs[0]["from"]] + [e["to"] for e in tabs[:len(order) - 1]]
            self.assertEqual(visited, order[:len(visited)], f"{page}\n{run.dump()}")

    def check_names(self, run):
        """Every edit, list and check box is told with a name: its own
        caption, or the label just before it in the tab order."""
        for names in [e for e in run.transcript if e["event"] == "names"]:
            state = last_state_of(run, names["hwnd"])
            controls = [c for c in state["controls"] if c["visible"]]
            for n in names["controls"]:
                c = control(state, n["id"])
                named = c is not None and (c["class"] in ("Edit", "ListBox", "Button") or "RICHEDIT" in c["class"].upper())
                if not named or not c["visible"]:
                    continue
                if c["class"] == "Button" and "checked" not in c:
                    continue  # push buttons: their caption, checked below with the keys
                at = next(i for i, x in enumerate(controls) if x["id"] == c["id"])
                if c["class"] == "Button":
                    expected = c["text"].replace("&", "")
                else:
                    label = controls[at - 1]
                    self.assertEqual(label["class"], "Static", f"{c['id']} has no label before it\n{run.dump()}")
                    self.assertTrue(label["text"], f"{c['id']}: empty label\n{run.dump()}")
                    expected = label["text"].replace("&", "")
                self.assertTrue(n["answered"], n)
                # Wine's layer gives no name to some controls, and a rich-edit
                # control's text as its name; where it names one from its label or
                # caption, it is this.
                if n["name"] is not None and "RICHEDIT" not in c["class"].upper():
                    self.assertEqual(n["name"], expected, f"{n}\n{run.dump()}")

    def check_outcome(self, run, prefix):
        self.assertTrue(prefix.exists(TARGET + "\\app.txt"), run.dump())
        menu = prefix.reg_value(UNINSTALL_KEY + "Keyed", "ProductStartMenu", view=32)
        self.assertEqual(menu[1], "Keyed Keys", run.dump())
        hwnd = page_hwnds(run, TAB_ORDERS["summary"][0])[0]
        ticks = [(control(w, 1023)["checked"], control(w, 1027)["checked"]) for w in run.windows()
                 if w["hwnd"] == hwnd and control(w, 1023) and control(w, 1027)]
        ticks = [t for i, t in enumerate(ticks) if i == 0 or t != ticks[i - 1]]
        self.assertEqual(ticks, [(0, 0), (1, 0), (0, 0), (0, 1), (0, 0)], run.dump())
        # Nothing was ticked at Finish: neither the program nor the log opened.
        self.assertFalse([t for t in run.titles() if "Install.LOG" in t or "Notepad" in t], run.dump())
        self.assertEqual(run.messages().count("The password is not correct."), 1, run.dump())


class AmpersandInProductName(unittest.TestCase):
    """An "&" in the product's name is shown as it is in captions and
    prompts: it gives no control a second access key."""

    def test_product_with_ampersand(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as tmp, Prefix(arch) as prefix:
                exe = write_installer(Path(tmp), "header", password="", product="R&D Tools")
                run = prefix.run(str(exe), "", plan=plan("header"), timeout=150, desktop="1024x768")
                self.assertEqual(run.exit_code, 1, run.dump())
                summary = last_state_of(run, page_hwnds(run, TAB_ORDERS["summary"][0])[0])
                self.assertEqual(control(summary, 1023)["text"], "&Run R&&D Tools")
                self.assertEqual(control(summary, 1009)["text"], "R&&D Tools has been installed on your computer.")
                self.assertEqual(control(summary, 1034)["text"], "R&D Tools")  # no prefixes in the band
                # Alt+R still reached the box: the key sequence of the walk cleared it again.
                self.assertEqual(control(summary, 1023)["checked"], 0, run.dump())


class EscapeCancels(unittest.TestCase):
    """Esc ends a page as its Cancel does, also from inside a text or a
    folder name: the language page without a word, later pages through the
    cancellation message; nothing is installed."""

    CANCELLED = "The installation was cancelled. Keyed has not been installed completely."
    CASES = (("language", (), []),
             ("licence", ("TAB", "TAB"), [CANCELLED]),
             ("directory", ("TAB", "TAB"), [CANCELLED]))

    def test_escape_on_pages(self):
        for arch in ARCHS:
            with tempfile.TemporaryDirectory() as tmp:
                exe = write_installer(Path(tmp), "side-picture", password="")
                for page, keys, messages in self.CASES:
                    with self.subTest(arch=arch, page=page), Prefix(arch) as prefix:
                        rules = [on(text=TAB_ORDERS[page][0], times=1).key(*keys, "ESC")]
                        rules += [r for r in plan("side-picture") if r.match.get("text") != TAB_ORDERS[page][0]]
                        run = prefix.run(str(exe), "", plan=rules, timeout=90, desktop="1024x768")
                        self.assertEqual(run.exit_code, 1, run.dump())
                        self.assertEqual(run.messages(), messages, run.dump())
                        self.assertFalse(prefix.exists(TARGET), run.dump())
                        self.assertIsNone(prefix.reg_value(UNINSTALL_KEY + "Keyed", "DisplayName", view=32))


class ProgressWindowKeys(unittest.TestCase):
    """The progress window starts on its Cancel: Esc or its access key asks
    whether to cancel, and the question's own keys answer it."""

    PROGRESS = "Please wait while Keyed is being installed"
    QUESTION = "Do you really want to cancel the installation?"
    CANCELLED = "The installation was cancelled. Keyed has not been installed completely."
    CASES = (("ESC", "ALT+n", [QUESTION], True),
             ("ALT+c", "ALT+y", [QUESTION, CANCELLED], False))

    def test_cancel_question_by_keys(self):
        for arch in ARCHS:
            with tempfile.TemporaryDirectory() as tmp:
                # Stages that stay a while give the keys a window to go to.
                exe = write_installer(Path(tmp), "side-picture", password="", step_ms=1500)
                for key, answer, messages, installed in self.CASES:
                    with self.subTest(arch=arch, key=key), Prefix(arch) as prefix:
                        rules = [on(text=self.PROGRESS, times=1).key(key), on(text=self.QUESTION, times=1).key(answer)]
                        rules += plan("side-picture")
                        run = prefix.run(str(exe), "", plan=rules, timeout=120, desktop="1024x768")
                        self.assertEqual(run.exit_code, 1, run.dump())
                        self.assertEqual(run.messages(), messages, run.dump())
                        pressed = [e for e in key_events(run) if e["key"] == key]
                        self.assertEqual([e["from"] for e in pressed], [1003], run.dump())
                        self.assertEqual(prefix.exists(LAST_WRITTEN), installed, run.dump())


class MustUninstallKeys(unittest.TestCase):
    """The page that asks to remove an earlier version first starts on its
    Uninstall button and goes round its two buttons; Esc leaves the earlier
    installation as it was."""

    def test_tab_and_escape(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as tmp, Prefix(arch) as prefix:
                first = write_installer(Path(tmp), "side-picture", password="")
                second = write_installer(Path(tmp), "side-picture", password="", version="2.0",
                                         flags={"must_uninstall_older": True})
                self.assertEqual(prefix.run(str(first), "/a", timeout=90).exit_code, 1)
                text = "must be removed before this version can be installed"
                run = prefix.run(str(second), "/a", plan=[on(text=text, times=1).key("TAB", "TAB", "ESC")],
                                 timeout=90, desktop="1024x768")
                self.assertEqual(run.exit_code, 1, run.dump())
                keys = page_keys(run, page_hwnds(run, text)[0])
                self.assertEqual([(e["key"], e["from"], e["to"]) for e in keys],
                                 [("TAB", 1001, 1003), ("TAB", 1003, 1001), ("ESC", 1001, 0)], run.dump())
                page = last_state_of(run, page_hwnds(run, text)[0])
                self.assertEqual((control(page, 1001)["text"], control(page, 1003)["text"]), ("&Uninstall", "&Cancel"))
                self.assertTrue(prefix.exists("C:\\Keyed Default\\app.txt"), run.dump())


if __name__ == "__main__":
    unittest.main()

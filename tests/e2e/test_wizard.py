"""The wizard a person walks through: every page in its three layouts, with
its texts in the language picked on the language page, the password page,
the cancel routine, the start-menu folder checks, the summary page's boxes
and the localised message boxes."""

import struct
import tempfile
import unittest
from pathlib import Path

import manifests
import package_tool
from harness import ARCHS, IDNO, IDOK, Prefix, on, own_display
from wizard_packages import LAYOUTS, control, last_state, write_installer

UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"


def header_titles(state):
    """(window title, heading) of a page state."""
    heading = control(state, 1035)
    return state["title"], heading["text"] if heading else None


def dialog_scale(state, control_id, x_units):
    """Pixels per horizontal dialog unit, from a control at a known x."""
    return control(state, control_id)["rect"][0] / x_units


class PagesInEveryLayout(unittest.TestCase):
    """One walk per layout: language (German picked), greeting, licence,
    readme, start menu, progress, summary."""

    PLAN = [
        on(has_id=1017, times=1).pick(1017, "\tDeutsch").wait(200).click(1001),
        on(text="Hello from Wiz", times=1).click(1001),
        on(text="Hello from Wiz", class_="#32770", times=1).click(IDOK),
        on(has_id=1005, text="Licence of Wiz", times=1).click(1001),
        on(has_id=1005, text="Readme", times=1).click(1001),
        on(has_id=1015, times=1).click(1001),
        on(has_id=1027, times=1).click(1001),
    ]

    # Per layout: the page's picture control, and where the page titles go.
    EXPECT = {
        "plain": (None, False),
        "side-picture": (1021, False),
        "header": (1032, True),
    }

    def check_page(self, run, layout, title_de, prompt, next_caption, cancel_caption):
        picture, in_header = self.EXPECT[layout]
        states = [w for w in run.windows("dialog") if control(w, 1001) and
                  (w["title"] == title_de or (control(w, 1035) or {}).get("text") == title_de)]
        self.assertTrue(states, f"{layout}: no page titled {title_de}\n{run.dump()}")
        page = states[-1]
        title, heading = header_titles(page)
        if in_header:
            self.assertEqual((title, heading), ("Setup DE", title_de))
            self.assertEqual(control(page, 1034)["text"], "Wiz")
        else:
            self.assertEqual(title, title_de)
        for other in (1021, 1032):
            self.assertEqual(control(page, other) is not None, other == picture, f"{layout} {title_de} {other}")
        self.assertIn(prompt, control(page, 1009)["text"])
        self.assertEqual(control(page, 1001)["text"], next_caption)
        if cancel_caption:
            self.assertEqual(control(page, 1003)["text"], cancel_caption)
        return page

    def test_each_layout(self):
        for arch in ARCHS:
            for layout in LAYOUTS:
                with self.subTest(arch=arch, layout=layout), tempfile.TemporaryDirectory() as tmp, \
                        Prefix(arch) as prefix:
                    link = {"105": "See <a>our site</a> now"}
                    exe = write_installer(Path(tmp), layout=layout, pages={"greeting_link": 'https://example.com/a"b'},
                                          strings={"English": link, "Deutsch": link})
                    run = prefix.run(str(exe), "", plan=self.PLAN, timeout=90)
                    self.assertEqual(run.exit_code, 1, run.dump())
                    self.assertTrue(prefix.exists("C:\\Wiz\\app.txt"), run.dump())
                    language = [w for w in run.windows("dialog") if control(w, 1017)]
                    self.assertEqual(control(language[0], 1017)["items"], ["\tEnglish", "\tDeutsch"])
                    self.assertEqual(control(language[0], 1009)["text"], "Pick EN")
                    self.check_page(run, layout, "Language DE", "Pick DE", "&Next DE", "Cancel DE")
                    if layout == "plain":
                        box = [b for b in run.message_boxes() if "Hello from Wiz" in b["message"]][0]
                        self.assertEqual(box["title"], "Setup DE")
                    else:
                        heading = "Welcome DE" if layout == "header" else "Setup DE"
                        greeting = self.check_page(run, layout, heading, "Hello from Wiz", "&Next DE", "Cancel DE")
                        self.assertEqual(control(greeting, 1009)["text"].startswith("\r\n\r\n"), layout == "header")
                        # The address cannot end the attribute early.
                        self.assertEqual(control(greeting, 1040)["text"],
                                         'See <a href="https://example.com/ab">our site</a> now')
                    licence = self.check_page(run, layout, "Licence DE", "Read the licence", "I &accept",
                                              "I &decline")
                    self.assertEqual(control(licence, 1005)["text"], "Licence of Wiz\r\nline two\r\n")
                    readme = self.check_page(run, layout, "Readme DE", "Read me", "&Next DE", "Cancel DE")
                    self.assertEqual(control(readme, 1005)["text"], "Readme \u00e4 of Wiz\r\n")
                    menu = self.check_page(run, layout, "Menu DE", "Folder DE", "&Install", "Cancel DE")
                    self.assertEqual(control(menu, 1015)["text"], "Wiz")
                    self.assertEqual(control(menu, 1013)["text"], "Browse DE")
                    summary = self.check_page(run, layout, "Done DE", "Finished Wiz", "&Finish", None)
                    self.check_summary_boxes(summary, layout)
                    # The default title followed the language (recorded as the uninstaller's title).
                    self.assertEqual(prefix.reg_value(UNINSTALL_KEY + "Wiz", "DisplayTitle", view=32)[1], "Titel Wiz")

    def check_summary_boxes(self, summary, layout):
        # Only the log box is offered: it takes the first place of its layout.
        self.assertIsNone(control(summary, 1003))
        for hidden in (1023, 1025, 1029):
            self.assertFalse(control(summary, hidden)["visible"])
            self.assertFalse(control(summary, hidden)["enabled"])
        log = control(summary, 1027)
        self.assertEqual(log["text"], "Show log")
        scale = dialog_scale(summary, 1001, 198)
        x, y = {"plain": (4, 32 + 7 * 3), "side-picture": (102, 52), "header": (20, 78)}[layout]
        self.assertAlmostEqual(log["rect"][0] / scale, x, delta=1.5)
        ok_top = {"plain": 93}.get(layout, 201)
        vertical = control(summary, 1001)["rect"][1] / ok_top
        self.assertAlmostEqual(log["rect"][1] / vertical, y, delta=1.5)


class PasswordPage(unittest.TestCase):
    """A wrong password (letter case counts) shows string 102 and keeps the
    page; the right one goes on, in automatic mode too. The builder's hashed
    setting and a plain one, as other builders write it, both work."""

    def test_hashed_and_plain(self):
        # Automatic mode still asks; it only keeps the error message back.
        cases = (("hashed", "secret", ""), ("plain", "SECRET", ""), ("hashed", "SECRET", "/a"))
        for arch in ARCHS:
            for form, wrong, args in cases:
                with self.subTest(arch=arch, form=form, args=args), tempfile.TemporaryDirectory() as tmp, \
                        Prefix(arch) as prefix:
                    exe = write_installer(Path(tmp), languages=("English",), pages={"licences": [], "readmes": []},
                                          flags={"no_greeting": True, "start_menu_page": False},
                                          install={"password": "Secret", "automatic": "command-line"})
                    inst = package_tool.Installer(exe.read_bytes())
                    block = inst.settings()
                    self.assertNotIn(b"Secret", block)
                    self.assertIn(b"pbkdf2-sha256$", block)
                    if form == "plain":
                        start = block.index(b"pbkdf2-sha256$")
                        end = block.index(b"\0", start)
                        inst.set_settings(block[:start] + b"Secret" + block[end:])
                        exe.write_bytes(inst.bytes())
                    plan = [on(has_id=1019, times=1).type(1019, wrong).click(1001),
                            on(text="Wrong password EN").click(IDOK),
                            on(has_id=1019).type(1019, "Secret").click(1001),
                            on(has_id=1027, times=1).click(1001)]
                    run = prefix.run(str(exe), args, plan=plan, timeout=90)
                    self.assertEqual(run.exit_code, 1, run.dump())
                    self.assertEqual(run.messages(), [] if args else ["Wrong password EN"], run.dump())
                    # The driver may record the page while it is being made or torn down,
                    # before or after its controls exist: take the last complete state.
                    states = [w for w in run.windows() if "Password EN" in w["title"] and control(w, 1039)]
                    self.assertTrue(states, run.dump())
                    page = states[-1]
                    self.assertEqual(control(page, 1039)["text"], "Word:")
                    self.assertEqual(control(page, 1009)["text"], "Type it")
                    typed = [e for e in run.transcript if e["event"] == "action" and e["action"] == "type" and e["ok"]]
                    self.assertEqual(len(typed), 2, run.dump())
                    self.assertTrue(prefix.exists("C:\\Wiz\\app.txt"), run.dump())

    def test_page_is_disabled_under_its_error_box(self):
        # Until the box is answered, the page takes neither a second OK nor a Cancel.
        for arch in ARCHS:
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as tmp, Prefix(arch) as prefix:
                exe = write_installer(Path(tmp), languages=("English",), pages={"licences": [], "readmes": []},
                                      flags={"no_greeting": True, "start_menu_page": False},
                                      install={"password": "Secret", "automatic": "command-line"})
                # The box is first left alone (a rule without actions, answered again only
                # after two seconds), so that the driver records the page under it.
                plan = [on(has_id=1019, times=1).type(1019, "wrong").click(1001),
                        on(text="Wrong password EN", times=1),
                        on(text="Wrong password EN").click(IDOK),
                        on(has_id=1019).type(1019, "Secret").click(1001),
                        on(has_id=1027, times=1).click(1001)]
                run = prefix.run(str(exe), "", plan=plan, timeout=90)
                self.assertEqual(run.exit_code, 1, run.dump())
                self.assertEqual(run.messages(), ["Wrong password EN"], run.dump())
                page_states = [e for e in run.transcript if e["event"] == "window" and
                               "Password EN" in e["title"] and control(e, 1039)]
                self.assertTrue(any(not e["enabled"] for e in page_states), run.dump())
                self.assertTrue(prefix.exists("C:\\Wiz\\app.txt"), run.dump())


class CancelRoutine(unittest.TestCase):
    def test_declined_licence_installs_nothing(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as tmp, Prefix(arch) as prefix:
                exe = write_installer(Path(tmp), languages=("English",), flags={"no_greeting": True})
                plan = [on(has_id=1005, times=1).click(1003), on(text="Cancelled EN").click(IDOK)]
                run = prefix.run(str(exe), "", plan=plan, timeout=60)
                self.assertEqual(run.exit_code, 1, run.dump())
                box = run.message_boxes()[-1]
                self.assertEqual((box["title"], box["message"]), ("Setup EN", "Cancelled EN"))
                self.assertFalse(prefix.exists("C:\\Wiz"), run.dump())
                self.assertIsNone(prefix.reg_value(UNINSTALL_KEY + "Wiz", "DisplayName", view=32))


class StartMenuFolder(unittest.TestCase):
    """Next is enabled only for a folder name without a forbidden character,
    leading backslash or doubled backslash."""

    VALUES = [("v1/a", False), ('v2"a', False), ("v3<a", False), ("v4>a", False), ("v5|a", False),
              ("v6*a", False), ("v7?a", False), ("v8:a", False), ("v9;a", False), ("\\v10", False),
              ("v11\\\\a", False), ("v12\\ok", True)]

    def test_forbidden_characters_and_patterns(self):
        plan = [on(has_id=1015, text="Wiz", times=1).type(1015, self.VALUES[0][0])]
        for (before, _), (after, _) in zip(self.VALUES, self.VALUES[1:]):
            plan.append(on(has_id=1015, text=before, times=1).wait(100).type(1015, after))
        plan[-1].wait(200).click(1001)
        plan.append(on(has_id=1027, times=1).click(1001))
        for arch in ARCHS:
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as tmp, Prefix(arch) as prefix:
                exe = write_installer(Path(tmp), languages=("English",), flags={"no_greeting": True},
                                      pages={"licences": [], "readmes": []})
                run = prefix.run(str(exe), "", plan=plan, timeout=90)
                self.assertEqual(run.exit_code, 1, run.dump())
                for value, allowed in self.VALUES:
                    states = [w for w in run.windows("dialog")
                              if control(w, 1015) and control(w, 1015)["text"] == value]
                    self.assertTrue(states, f"{value}\n{run.dump()}")
                    self.assertEqual(control(states[-1], 1001)["enabled"], allowed, value)
                self.assertEqual(prefix.reg_value(UNINSTALL_KEY + "Wiz", "ProductStartMenu", view=32)[1], "v12\\ok")


class SummaryActions(unittest.TestCase):
    """Ticked boxes act after the installation: the finish program is opened
    and the log is shown."""

    def test_program_and_log(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as tmp, Prefix(arch) as prefix:
                exe = write_installer(Path(tmp), layout="side-picture", languages=("English",),
                                      flags={"no_greeting": True, "start_menu_page": False},
                                      pages={"licences": [], "readmes": [],
                                             "finish_command": "cmd.exe /c echo ran> C:\\ran.txt"})
                plan = [on(has_id=1027, times=1).check(1025).check(1027).click(1001),
                        on(title="Install.LOG").close()]
                run = prefix.run(str(exe), "", plan=plan, timeout=90)
                self.assertEqual(run.exit_code, 1, run.dump())
                summary = last_state(run, "Done EN")
                scale = dialog_scale(summary, 1001, 198)
                tops = [control(summary, i)["rect"][1] for i in (1025, 1027)]
                # Command first, the log 14 units below it.
                self.assertAlmostEqual((tops[1] - tops[0]) / scale, 14 * 8 / 4 * 4 / 8, delta=8)
                self.assertTrue(any("Install.LOG" in t for t in run.titles()), run.dump())
                self.assertEqual(prefix.read_text("C:\\ran.txt").strip(), "ran")


class LicenceTexts(unittest.TestCase):
    """RTF in a rich-edit control, UTF-16 after its byte-order mark (a stray
    last byte dropped), then string 63 as one more licence page."""

    def test_rtf_utf16_and_string_63(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as tmp, Prefix(arch) as prefix:
                rtf = Path(tmp) / "eula.rtf"
                rtf.write_bytes(b"\xef\xbb\xbf{\\rtf1\\ansi {\\b Bold words} of <product>\\par}")
                wide = Path(tmp) / "terms.txt"
                wide.write_bytes(b"\xfe\xff" + "Terms \u0161 of <product>".encode("utf-16-be") + b"\x00")
                exe = write_installer(Path(tmp), languages=("English",), flags={"no_greeting": True,
                                      "start_menu_page": False, "offer_log": False},
                                      pages={"licences": [str(rtf), str(wide)], "readmes": []},
                                      strings={"English": {"63": "Extra terms for <product>"}})
                plan = [on(has_id=1005, times=3).wait(400).click(1001), on(text="Finished", times=1).click(IDOK)]
                run = prefix.run(str(exe), "", plan=plan, timeout=60)
                self.assertEqual(run.exit_code, 1, run.dump())
                pages = {}
                for w in run.windows("dialog"):
                    if control(w, 1005):
                        pages[w["hwnd"]] = control(w, 1005)
                texts = list(pages.values())
                self.assertEqual(len(texts), 3, run.dump())
                self.assertIn("richedit", texts[0]["class"].lower())
                self.assertIn("Bold words of Wiz", texts[0]["text"])
                self.assertEqual(texts[1]["text"], "Terms \u0161 of Wiz")
                self.assertEqual(texts[2]["text"], "Extra terms for Wiz")

    def test_long_rtf_licence_is_shown_whole(self):
        # Past the rich-edit control's default limit of 32,767 characters.
        words = "".join(f"w{i:05d} " for i in range(100000 // 7 + 1))
        for arch in ARCHS:
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as tmp, Prefix(arch) as prefix:
                rtf = Path(tmp) / "long.rtf"
                rtf.write_bytes(b"{\\rtf1\\ansi " + words.encode("ascii") + b"END\\par}")
                exe = write_installer(Path(tmp), languages=("English",), flags={"no_greeting": True,
                                      "start_menu_page": False, "offer_log": False},
                                      pages={"licences": [str(rtf)], "readmes": []})
                plan = [on(has_id=1005, times=1).wait(400).click(1001), on(text="Finished", times=1).click(IDOK)]
                run = prefix.run(str(exe), "", plan=plan, timeout=60)
                self.assertEqual(run.exit_code, 1, run.dump())
                shown = [control(w, 1005)["text"] for w in run.windows("dialog") if control(w, 1005)]
                self.assertTrue(shown, run.dump())
                text = max(shown, key=len)
                self.assertGreaterEqual(len(text), 100000)
                self.assertTrue(text.rstrip().endswith("END"), text[-40:])


class BackgroundWindow(unittest.TestCase):
    """The installer's background window, and the uninstaller's built from
    the registration; a picture whose header lies about its size is not
    drawn and breaks nothing."""

    def picture(self, work, height):
        bmp = work / "pic.bmp"
        info = struct.pack("<IiiHHIIiiII", 40, 4, height, 1, 24, 0, 0, 0, 0, 0, 0)
        bmp.write_bytes(struct.pack("<2sIHHI", b"BM", 14 + 40 + 48, 0, 0, 54) + info + bytes(48))
        return bmp

    def test_install_and_uninstall(self):
        for arch in ARCHS:
            for height in (4, 0x7FFF):
                with self.subTest(arch=arch, height=height), tempfile.TemporaryDirectory() as tmp, \
                        Prefix(arch) as prefix:
                    work = Path(tmp)
                    exe = write_installer(work, languages=("English",), install={"automatic": "command-line"},
                                          flags={"no_background_window": False, "keep_background_bitmap": True},
                                          window={"picture": str(self.picture(work, 4)), "picture_size": 50,
                                                  "taskbar_text": "Wiz Taskbar",
                                                  # long enough for the UI driver to see the window
                                                  "minimum_step_time": 1500})
                    if height != 4:
                        inst = package_tool.Installer(exe.read_bytes())
                        block = inst.settings()
                        header = struct.pack("<Iii", 40, 4, 4)
                        self.assertIn(header, block)
                        inst.set_settings(block.replace(header, struct.pack("<Iii", 40, 4, height)))
                        exe.write_bytes(inst.bytes())
                    run = prefix.run(str(exe), "/a", timeout=60)
                    self.assertEqual(run.exit_code, 1, run.dump())
                    self.assertTrue(prefix.exists("C:\\Wiz\\app.txt"), run.dump())
                    windows = [w for w in run.windows() if w["class"] == "SEA Window Class"]
                    self.assertEqual(windows[0]["title"], "Wiz Taskbar", run.dump())
                    removal = prefix.run("C:\\Wiz\\Uninstall.exe", '/u:"Wiz"', plan=[on(class_="#32770").click(6)],
                                         timeout=60)
                    self.assertEqual(removal.exit_code, 0, removal.dump())
                    self.assertIn("Wiz Taskbar", [w["title"] for w in removal.windows()
                                                  if w["class"] == "SEA Window Class"], removal.dump())
                    self.assertFalse(prefix.exists("C:\\Wiz\\app.txt"))

    @staticmethod
    def alternating_pixels(shot, red, blue):
        """Pixels of the shot's edge rows that alternate red and blue, as a
        tiled 2 x 1 picture paints them, out of all pixels of those rows."""
        data = shot.read_bytes()
        offset, width, height = struct.unpack_from("<I", data, 10)[0], *struct.unpack_from("<ii", data, 18)
        stride = (width * 3 + 3) & ~3
        # The shot is taken from the screen, which other scenarios share: a window
        # of theirs may lie over part of it (their pages are centred, so the edge
        # rows are sampled). A picture stretched or drawn once would match half the
        # pixels or fewer.
        matching = total = 0
        for y in (0, 1, 2, 3, height - 4, height - 3, height - 2, height - 1):
            line = data[offset + y * stride:offset + y * stride + width * 3]
            pixels = [tuple(reversed(line[i:i + 3])) for i in range(0, len(line), 3)]
            matching += sum(p == (red if x % 2 == 0 else blue) for x, p in enumerate(pixels))
            total += width
        return matching, total, width

    def test_tiny_picture_tiles_the_whole_window(self):
        # A 2 x 1 picture, red then blue: tiled, every row alternates the two.
        red, blue = (255, 0, 0), (0, 0, 255)
        for arch in ARCHS:
            # A screen of its own: no other scenario's window can lie over this one.
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as tmp, own_display("1024x768") as display, \
                    Prefix(arch, env={"DISPLAY": display}) as prefix:
                work = Path(tmp)
                bmp = work / "tiny.bmp"
                info = struct.pack("<IiiHHIIiiII", 40, 2, 1, 1, 24, 0, 0, 0, 0, 0, 0)
                row = bytes(reversed(red)) + bytes(reversed(blue)) + bytes(2)  # BGR, 4-byte rows
                bmp.write_bytes(struct.pack("<2sIHHI", b"BM", 14 + 40 + len(row), 0, 0, 54) + info + row)
                payload = work / "payload"
                payload.mkdir()
                (payload / "app.txt").write_text("app\n")
                # No page or box owns the window while the hidden batch waits: the driver takes it then.
                manifest = manifests.write_manifest(
                    work / "tiles.toml", payload, product="Tiles", default_dir="C:\\Tiles",
                    flags={"no_background_window": False, "pre_install_batch_flag": True},
                    sections={"window": {"picture": str(bmp), "picture_size": 100, "picture_stretch": "tile",
                                         "title_position": "none"},
                              "batches": {"pre_install": "ping -n 4 127.0.0.1 > nul"}})
                exe = manifests.build(manifest, work / "tiles.exe")
                shots = work / "shots"
                shots.mkdir()
                # Three shots a little apart, the best counts: the window may still be
                # painting at the first.
                plan = [on(class_="SEA Window Class", times=1).wait(500).shot("background1").wait(600)
                        .shot("background2").wait(600).shot("background3")]
                run = prefix.run(str(exe), "/a", plan=plan, shots=shots, timeout=60)
                self.assertEqual(run.exit_code, 1, run.dump())
                best = 0
                for name in ("background1", "background2", "background3"):
                    matching, total, width = self.alternating_pixels(shots / f"{name}.bmp", red, blue)
                    self.assertGreater(width, 256)
                    best = max(best, matching)
                matching = best
                self.assertGreater(matching, total * 0.85, f"{matching} of {total} pixels alternate")


class MessageBoxes(unittest.TestCase):
    """Captions from the string table and the button row laid out right to
    left: Yes right of No, OK right of Cancel, u + 1 pixels apart and the row
    ending u pixels inside the box."""

    def row(self, box, ids):
        rects = [control(box, i)["rect"] for i in ids]
        return rects

    def check_row(self, box, right_id, left_id):
        right, left = self.row(box, (right_id, left_id))
        gap = right[0] - left[2]
        self.assertGreater(gap, 1, box)
        self.assertEqual(box["client"][0] - right[2], gap - 1, box)
        self.assertEqual(right[1], left[1])

    def test_yes_no_and_ok_cancel(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as tmp, Prefix(arch) as prefix:
                exe = write_installer(Path(tmp), layout="plain", languages=("English",),
                                      pages={"licences": [], "readmes": []},
                                      flags={"start_menu_page": False},
                                      window={"minimum_step_time": 1500},
                                      strings={"English": {"79": "Yes EN", "80": "No EN", "28": "Stop now?",
                                                           "20": "Stop EN"}})
                plan = [on(text="Hello from Wiz", times=1).wait(300).click(IDOK),
                        on(has_id=1007, times=1).wait(200).click(1003),
                        on(text="Stop now?").wait(300).click(IDNO),
                        on(has_id=1027, times=1).click(1001)]
                run = prefix.run(str(exe), "", plan=plan, timeout=90)
                self.assertEqual(run.exit_code, 1, run.dump())
                self.assertTrue(prefix.exists("C:\\Wiz\\app.txt"), run.dump())
                boxes = {b["message"]: b for b in run.windows("messagebox")}  # last state of each
                greeting, question = boxes["Hello from Wiz"], boxes["Stop now?"]
                self.assertEqual(control(greeting, 2)["text"].strip(), "Cancel EN")
                self.assertEqual(control(greeting, 1)["text"].strip(), "OK")
                self.check_row(greeting, 1, 2)
                self.assertEqual(question["title"], "Stop EN")
                self.assertEqual([control(question, i)["text"].strip() for i in (6, 7)], ["Yes EN", "No EN"])
                self.check_row(question, 6, 7)


if __name__ == "__main__":
    unittest.main()

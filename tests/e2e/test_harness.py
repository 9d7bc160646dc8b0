"""The harness itself: the UI driver answers a window from a plan, records
it, reports the full exit code, and the prefix reads back files and registry."""

import struct
import unittest

from harness import ARCHS, IDNO, IDYES, Prefix, on, parse_reg_export, program, quote_arg


def answers(result_file, question_button):
    """Plan for the test window: fill every control, press Done, answer."""
    return [
        on(class_="KhUiTarget").shot("target").type(101, "C:\\Program Files\\Ünïcode dir").pick(102, "Beta")
        .pick(103, 2).check(104).check(106).click(1),
        on(text="Quit now?").click(question_button),
    ]


class UiDriverTest(unittest.TestCase):
    def test_plan_answers_every_control_in_both_prefixes(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                out = r"C:\users\Public\result.txt"
                shots = prefix.work / "shots"
                run = prefix.run(program("uitarget.exe"), [out, 'with "quotes" and spaces'],
                                 plan=answers(out, IDYES), shots=shots)
                self.assertFalse(run.timed_out, run.dump())
                self.assertEqual(run.exit_code, 0xC0DE0000 + IDYES, run.dump())
                saved = dict(line.split("=", 1) for line in prefix.read_text(out, "utf-8").splitlines())
                self.assertEqual(saved["edit"], "C:\\Program Files\\Ünïcode dir")
                self.assertEqual((saved["list"], saved["combo"], saved["check"], saved["radio"]),
                                 ("Beta", "Gamma", "1", "B"))
                self.assertTrue(saved["cmdline"].endswith(' C:\\users\\Public\\result.txt "with \\"quotes\\" and spaces"'),
                                saved["cmdline"])
                self.assertEqual(run.messages(), ["Saved. Quit now?"])
                picture = (shots / "target.bmp").read_bytes()
                self.assertEqual((picture[:2], struct.unpack_from("<ii", picture, 18)), (b"BM", (300, 300)))
                first = run.windows("window")[0]
                self.assertEqual((first["class"], first["title"]), ("KhUiTarget", "UI target"))
                edit = next(c for c in first["controls"] if c["id"] == 101)
                self.assertEqual((edit["class"], edit["text"]), ("Edit", "initial"))
                listbox = next(c for c in first["controls"] if c["id"] == 102)
                self.assertEqual(listbox["items"], ["Alpha", "Beta", "Gamma"])

    def test_unanswered_message_box_gets_its_default_button(self):
        with Prefix(ARCHS[0]) as prefix:
            run = prefix.run(program("uitarget.exe"), [r"C:\users\Public\r.txt"],
                             plan=[on(class_="KhUiTarget", times=1).click(1)])
            self.assertEqual(run.exit_code, 0xC0DE0000 + IDNO, run.dump())
            self.assertTrue(any(e["event"] == "default" for e in run.transcript))

    def test_unanswered_window_times_out_and_is_ended(self):
        with Prefix(ARCHS[0]) as prefix:
            run = prefix.run(program("uitarget.exe"), [r"C:\users\Public\r.txt"], timeout=3)
            self.assertTrue(run.timed_out)
            self.assertIsNone(run.exit_code)


class PrefixTest(unittest.TestCase):
    @unittest.skipUnless("win64" in ARCHS, "64-bit prefix only")
    def test_registry_views_and_attributes_of_a_64_bit_prefix(self):
        with Prefix("win64") as prefix:
            key = r"HKLM\Software\KhHarness"
            prefix.reg_add(key, "Native", "64", view=64)
            prefix.reg_add(key, "Redirected", "32", view=32)
            self.assertEqual(prefix.reg_value(key, "Native"), ("REG_SZ", "64"))
            self.assertIsNone(prefix.reg_value(key, "Redirected"))
            self.assertEqual(prefix.reg_value(key, "Redirected", view=32), ("REG_SZ", "32"))
            self.assertIsNone(prefix.registry(r"HKLM\Software\KhNoSuchKey"))
            prefix.wine("cmd", "/c", r"echo x> C:\users\Public\h.txt & attrib +h C:\users\Public\h.txt & attrib +r C:\users\Public\h.txt")
            self.assertEqual(prefix.attributes(r"C:\users\Public\h.txt") & {"hidden", "readonly"},
                             {"hidden", "readonly"})
            desktop = prefix.host_path(rf"C:\users\{prefix.user}\Desktop")
            self.assertTrue(desktop.is_dir() and not desktop.is_symlink())

    @unittest.skipUnless(ARCHS[0] == "win32", "host-only: once per run")
    def test_reg_export_parser(self):
        text = ('Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\K]\r\n'
                '@="default"\r\n"Path"="C:\\\\a \\"b\\""\r\n"N"=dword:0000002a\r\n'
                '"E"=hex(2):25,00,41,00,25,00,00,00\r\n"M"=hex(7):61,00,00,00,62,00,00,00,\\\r\n  00,00\r\n'
                '"B"=hex:01,ff\r\n"Q"=hex(b):01,00,00,00,00,00,00,00\r\n')
        values = parse_reg_export(text)["HKEY_CURRENT_USER\\Software\\K"]
        self.assertEqual(values, {"": ("REG_SZ", "default"), "Path": ("REG_SZ", 'C:\\a "b"'),
                                  "N": ("REG_DWORD", 42), "E": ("REG_EXPAND_SZ", "%A%"),
                                  "M": ("REG_MULTI_SZ", ["a", "b"]), "B": ("REG_BINARY", b"\x01\xff"),
                                  "Q": ("REG_QWORD", 1)})

    @unittest.skipUnless(ARCHS[0] == "win32", "host-only: once per run")
    def test_windows_argument_quoting(self):
        cases = [("plain", "plain"), ("two words", '"two words"'), ('a"b', '"a\\"b"'),
                 ("trail\\", "trail\\"), ("sp trail\\", '"sp trail\\\\"'), ("", '""')]
        for arg, quoted in cases:
            self.assertEqual(quote_arg(arg), quoted)


if __name__ == "__main__":
    unittest.main()

"""The crash reporter: a crash injected through the fault DLL in the crash
probe (tests/support/crash_probe_win32.cpp), which runs with the installer's
own crash handler. The dialog is answered by the UI driver; Inform Us posts
to a server this test starts on 127.0.0.1.

Wine shares the clipboard with every program on the X display, so CTest
never runs two of these scenarios at once (RESOURCE_LOCK in
tests/CMakeLists.txt)."""

import re
import unittest

from harness import ARCHS, Prefix, on, program
from http_server import HttpServer

INFORM_US, EXIT, MESSAGE, REPORT, COPY_REPORT, EMAIL, COMMENTS = 2700, 2701, 2702, 2703, 2704, 2705, 2707
UNINSTALL_DIR = r"C:\CrashDemo\uninstall"
CLIPBOARD = r"C:\clipboard.txt"
ACCESS_VIOLATION, STACK_OVERFLOW, DIVIDE, BREAKPOINT = 0xC0000005, 0xC00000FD, 0xC0000094, 0x80000003


def crash(prefix, fault, layout=0, endpoint="-", address="-", plan=()):
    args = [fault, str(layout), UNINSTALL_DIR, endpoint, address, CLIPBOARD]
    return prefix.run(program("crash_probe.exe"), args, plan=plan, timeout=60)


def dialog_state(run):
    """The last recorded state of the crash dialog: {control id: control}."""
    states = [w for w in run.windows() if w["title"] == "Illegal Operation"]
    if not states:
        raise AssertionError("no crash dialog:\n" + run.dump())
    return {c["id"]: c for c in states[-1]["controls"]}


class CrashReport(unittest.TestCase):
    def check_report(self, report, code_line, exception_line):
        self.assertTrue(report.startswith(exception_line + "\r\n\r\nProduct: Crash Demo 4.2 \r\n"), report[:200])
        self.assertIn(code_line, report)
        for line in ("CPU Registers:\r\nFlags: ", "\r\n  EIP: ", "\r\n   SS: ", "\r\nOS: ", "\r\nLanguage: "):
            self.assertIn(line, report)
        modules = re.findall(r"^([0-9A-F]{8}) ([0-9A-F]{8}) (.+)$", report.split("\r\nModules:\r\n", 1)[1]
                             .split("\r\nCall Stack:", 1)[0], re.M)
        bases = [int(b, 16) for b, _, _ in modules]
        self.assertEqual(bases, sorted(bases), "modules in base order")
        names = [p.strip().lower() for _, _, p in modules]
        self.assertTrue(any(n.endswith("fault_dll.dll") for n in names), names)
        self.assertTrue(any(n.endswith("crash_probe.exe") for n in names), names)
        stack = report.split("\r\nCall Stack:\r\n", 1)[1]
        for line in stack.splitlines():
            self.assertRegex(line, r"^[0-9A-F]{8} [0-9A-F]{8} ")

    def test_write_fault_in_each_layout_with_copy_and_inform_us(self):
        for arch in ARCHS:
            with Prefix(arch) as prefix, HttpServer() as server:
                for layout in (0, 1, 2):
                    with self.subTest(arch=arch, layout=layout):
                        plan = [on(title="Illegal Operation").click(COPY_REPORT).type(EMAIL, "user@example.com")
                                .type(COMMENTS, "clicked Next").click(INFORM_US)]
                        run = crash(prefix, "write", layout, server.url("/form"), "crash@example.com", plan)
                        self.assertEqual(run.exit_code, ACCESS_VIOLATION, run.dump())
                        controls = dialog_state(run)
                        report = controls[REPORT]["text"]
                        self.check_report(report, "Exception code: C0000005\r\n",
                                          "Exception: Illegal memory access.")
                        self.assertIn("\r\nModule: fault_dll.dll\r\n", report)
                        self.assertIn("\r\nRead/write: write\r\nMemory address: 00000010\r\n", report)
                        self.assertIn("Please report this problem to the Probe Team by clicking", controls[MESSAGE]["text"])
                        self.assertTrue(controls[INFORM_US]["enabled"])
                        self.assertEqual(prefix.read_file(CLIPBOARD).decode("utf-8"), report)
                        log = prefix.read_text(UNINSTALL_DIR + r"\Install.LOG")
                        self.assertIn("Probe step...OK\r\n", log)
                        self.assertIn("*** FAILURE SUMMARY ***", log)
                        self.assertTrue(log.endswith("\r\n\r\nINSTALLER CRASHED!\r\n" + report), log[-300:])
                        self.assertEqual(log.split("*" * 46)[-1].count("INSTALLER CRASHED!"), 1, "one block per run")
                        fields = server.forms[-1]
                        self.assertEqual([n for n, _ in fields], ["from", "body", "subject", "headers"])
                        values = dict(fields)
                        self.assertEqual(values["from"], b"crash@example.com")
                        self.assertEqual(values["subject"], b"Exception - Installer 31.0.6: crash_probe.exe")
                        self.assertEqual(values["headers"], b"X-Orvane-Internal: 2\r\nX-Exception-Email: user@example.com"
                                                            b"\r\nReply-To: user@example.com\r\n")
                        self.assertEqual(values["body"], report.encode("cp1252") +
                                         b"\r\nEmail: user@example.com\r\n\r\nComments:\r\nclicked Next")

    def test_stack_overflow_on_a_worker_thread(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = crash(prefix, "overflow", plan=[on(title="Illegal Operation").click(EXIT)])
                self.assertEqual(run.exit_code, STACK_OVERFLOW, run.dump())
                report = dialog_state(run)[REPORT]["text"]
                self.check_report(report, "Exception code: C00000FD\r\n", "Exception: Stack overflow.")
                thread, main = re.search(r"Thread ID: (\d+)  Main Thread: (\d+)\r\n", report).groups()
                self.assertNotEqual(thread, main)
                self.assertIn("INSTALLER CRASHED!", prefix.read_text(UNINSTALL_DIR + r"\Install.LOG"))

    def test_which_exceptions_get_a_report(self):
        # (fault, exit code, first report line or None for no report)
        cases = [("divide", DIVIDE, "Exception: Integer divide by zero."),
                 ("breakpoint", BREAKPOINT, None),
                 ("quiet", ACCESS_VIOLATION, None)]
        for arch in ARCHS:
            with Prefix(arch) as prefix:
                for fault, code, first in cases:
                    with self.subTest(arch=arch, fault=fault):
                        run = crash(prefix, fault, plan=[on(title="Illegal Operation").click(EXIT)])
                        self.assertEqual(run.exit_code, code, run.dump())
                        shown = [w for w in run.windows() if w["title"] == "Illegal Operation"]
                        if first is None:
                            self.assertEqual(shown, [], run.dump())
                        else:
                            self.assertTrue(dialog_state(run)[REPORT]["text"].startswith(first + "\r\n"))

    def test_without_an_endpoint_nothing_is_offered_or_sent(self):
        for arch in ARCHS:
            with Prefix(arch) as prefix, HttpServer() as server:
                for endpoint, address in (("-", "crash@example.com"), (server.url("/form"), "-")):
                    with self.subTest(arch=arch, endpoint=endpoint, address=address):
                        # The driver clicks Inform Us first: disabled, it does nothing.
                        plan = [on(title="Illegal Operation").click(INFORM_US).click(EXIT)]
                        run = crash(prefix, "write", 0, endpoint, address, plan)
                        self.assertEqual(run.exit_code, ACCESS_VIOLATION, run.dump())
                        self.assertFalse(dialog_state(run)[INFORM_US]["enabled"])
                self.assertEqual(server.requests, [])


if __name__ == "__main__":
    unittest.main()

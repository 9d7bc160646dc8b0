"""What a user sees first: the usage report for a bad command line and the
message of a runtime that carries no package, in both prefixes."""

import unittest

from harness import ARCHS, Prefix, program

USAGE = ('\r\n\r\nUsage:\r\nkeelhold-setup.exe [/a] [/b1:"commands"] [/b2:"commands"] [/b3:"commands"] '
         '[/d:"dir"] [/n:"name"] [/u:"name"] [/r:"program"]\r\n\r\n'
         '/a                  \tAutomatic mode.\r\n'
         '/d:"dir"        \tOverride installation directory.\r\n'
         '/b1:"commands"\tAdd commands to the end of the Pre-Installation Batch.\r\n'
         '/b2:"commands"\tAdd commands to the end of the Post-Installation Batch.\r\n'
         '/b3:"commands"\tAdd commands to the end of the Installation-Exit Batch.\r\n'
         '/n:"name"\tOverride product name.\r\n'
         '/u:"name"\tUninstall product by name.\r\n'
         '/r:"program"\tRun the specified program after a successful installation.')

NO_PACKAGE = ("This program performs installations and uninstallations.\r\nThere is no installation data "
              "present.\r\nNo uninstallation parameters were specified.\r\n\r\nYou should not delete this "
              "program or execute it directly.")

CASES = [
    ("/u", "Product name required" + USAGE),
    ('-U:""', "Product name required" + USAGE),
    ('/a setup.exe', "Unexpected command line parameter:\r\nsetup.exe" + USAGE),
    ('/d:"C:\\x" /auto', "Illegal command line atom:\r\n/auto" + USAGE),
    ("", NO_PACKAGE),
    ('/a /d:"C:\\Program Files\\X" /n:"X" MIN', "Unexpected command line parameter:\r\nMIN" + USAGE),
    ("/a /MIN /", NO_PACKAGE),
    ("/a /d:RelProduct", "The installation directory must be a full path, such as C:\\Program Files\\Product:"
                         "\r\nRelProduct" + USAGE),
    ('/a /d:"C:Product"', "The installation directory must be a full path, such as C:\\Program Files\\Product:"
                          "\r\nC:Product" + USAGE),
]


class FirstMessagesTest(unittest.TestCase):
    def test_each_message_is_shown_and_the_run_ends_with_code_1(self):
        for arch in ARCHS:
            with Prefix(arch) as prefix:
                for args, message in CASES:
                    with self.subTest(arch=arch, args=args):
                        run = prefix.run(program("keelhold-setup.exe"), args, timeout=30)
                        self.assertFalse(run.timed_out, run.dump())
                        self.assertEqual(run.exit_code, 1, run.dump())
                        boxes = run.message_boxes()
                        self.assertEqual(len(boxes), 1, run.dump())
                        self.assertEqual(boxes[0]["title"], "Error")
                        self.assertEqual(boxes[0]["message"], message)
                        self.assertEqual([c["text"] for c in boxes[0]["controls"] if c["class"] == "Button"], ["OK"])


if __name__ == "__main__":
    unittest.main()

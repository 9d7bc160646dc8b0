"""The format check passes on the repository and names every call of a small
tree whose format is not a literal of ours."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check-formats")
ADVICE = "not a literal: fill a text's fields with base/text_fields.h"


def run(*args):
    return subprocess.run([sys.executable, CHECK, *args], capture_output=True, text=True)


class CheckFormatsTest(unittest.TestCase):
    def test_repository_formats_only_literals(self):
        result = run()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("every format is a literal", result.stdout)

    def test_fixture_names_each_text_used_as_format(self):
        # Literals, a choice of literals, a named literal, a call over two lines,
        # a declaration, a comment, a loop over literals and the va_list form
        # inside a listed wrapper pass; a package text, a variable, a parameter
        # of an unlisted function, a text handed to a listed wrapper and a loop
        # over a text do not.
        result = run("--root", os.path.join(HERE, "fixture"))
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            f"install/refusals.cpp:8: FormatW() formats with 'LanguageString(81).WStr()', {ADVICE}",
            f"install/refusals.cpp:11: Format() formats with 'format.CStr()', {ADVICE}",
            f"install/refusals.cpp:19: Format() formats with 'format', {ADVICE}",
            f"install/refusals.cpp:25: AppendLogFormat() formats with 'name.CStr()', {ADVICE}",
            f"install/refusals.cpp:31: Format() formats with 'form', {ADVICE}",
            "formats: 5 call(s) with a format that is not a literal",
        ])


if __name__ == "__main__":
    unittest.main()

"""The layer check passes on the repository and names every wrong include of
a small tree that breaks each rule once."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check-layers")


def run(*args):
    return subprocess.run([sys.executable, CHECK, *args], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def test_repository_looks_down(self):
        result = run()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("every include looks down", result.stdout)

    def test_fixture_breaks_each_rule_once(self):
        result = run("--root", os.path.join(HERE, "fixture"))
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            'builder/commands/main.cpp:2: includes "install/sequence.h": builder may include only base, package',
            'builder/core/bytes.h:2: includes "builder/writer/chunks.h": looks up from builder floor 1 '
            '(builder/core) to builder floor 3 (builder/writer)',
            'files/copy.cpp:2: includes "shell/links.h": rooms on one floor: files and shell are both on floor 6',
            'ui/dialog.cpp:4: includes "install/sequence.h": looks up from floor 3 (ui) to floor 7 (install)',
            "extras/: a room on no floor; give it one in scripts/check-layers",
            "layers: 5 include(s) or room(s) out of place",
        ])


if __name__ == "__main__":
    unittest.main()

"""Dates of conditional deletions on a machine whose clock is not UTC: a value
without a zone is the user's local time, a date alone a local day, and every
common offset form is read. The prefix runs in New York time (UTC-5 in March,
UTC-4 in July)."""

import os
import shutil
import tempfile
import unittest
from calendar import timegm
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix

ZONE = "America/New_York"
FOLDER = "C:\\kh-dates"
MARCH = timegm((2024, 3, 7, 15, 4, 9))     # 10:04:09 in New York
LATE = timegm((2024, 3, 8, 2, 30, 0))      # still 7 March in New York, 21:30
JULY = timegm((2024, 7, 4, 12, 0, 0))      # 08:00 daylight saving time

# name, last written (UTC), when, value, deleted
DELETIONS = [
    ("local-time.txt", MARCH, "time-equals", "7-Mar-2024 10:04:09", True),
    ("utc-taken-as-local.txt", MARCH, "time-equals", "7-Mar-2024 15:04:09", False),
    ("offset-hh-mm.txt", MARCH, "time-equals", "2024-03-07 16:04:09 +01:00", True),
    ("offset-hh.txt", MARCH, "time-equals", "2024-03-07 16:04:09 +01", True),
    ("offset-hhmm-west.txt", MARCH, "time-equals", "2024-03-07 10:04:09 -0500", True),
    ("zulu.txt", MARCH, "time-equals", "2024-03-07 15:04:09Z", True),
    ("late-same-local-day.txt", LATE, "time-equals", "7-Mar-2024", True),
    ("late-not-from-next-day.txt", LATE, "time-from", "3/8/2024", False),
    ("late-until-local-day.txt", LATE, "time-until", "3/7/2024", True),
    ("summer-local-time.txt", JULY, "time-equals", "4-Jul-2024 8:00:00", True),
    ("summer-from-a-second-later.txt", JULY, "time-from", "July 4, 2024 8:00:01", False),
]


class DeletionDatesTest(unittest.TestCase):
    def test_dates_compare_in_one_time_base(self):
        work = Path(tempfile.mkdtemp(prefix="kh-dates-"))
        self.addCleanup(shutil.rmtree, work, True)
        (work / "app.txt").write_bytes(b"app")
        deletes = [{"pattern": f"{FOLDER}\\{name}", "when": when, "value": value}
                   for name, _, when, value, _ in DELETIONS]
        manifest = manifests.write_manifest(work / "p.toml", None, product="Date Probe", default_dir="C:\\DateProbe",
                                            files=[{"source": str(work / "app.txt")}], lists={"delete": deletes})
        setup = manifests.build(manifest, work / "setup.exe")
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch, env={"TZ": ZONE}) as prefix:
                folder = prefix.host_path(FOLDER)
                folder.mkdir()
                for name, stamp, _, _, _ in DELETIONS:
                    (folder / name).write_bytes(b"x")
                    os.utime(folder / name, (stamp, stamp))
                run = installs.run_installer(prefix, installs.installer_in(prefix, setup))
                self.assertEqual(run.exit_code, 1, run.dump())
                for name, _, _, value, deleted in DELETIONS:
                    self.assertEqual(prefix.exists(f"{FOLDER}\\{name}"), not deleted, f"{name}: {value}")


if __name__ == "__main__":
    unittest.main()

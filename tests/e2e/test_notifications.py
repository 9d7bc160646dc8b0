"""The notification requests: after an installation and after an
uninstallation the product's address, "%version%" replaced, reaches a server
this test starts on 127.0.0.1; a server that never answers holds the exit
no longer than the request's time limit (10 s)."""

import tempfile
import time
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix
from http_server import HttpServer
from test_uninstall import split_command

PRODUCT = "Keelhold Notify Demo"
INSTALL_DIR = "C:\\Keelhold Notify Demo"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
TIME_LIMIT = 10.0


class Notifications(unittest.TestCase):
    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="kh-notify-"))
        self.payload = self.work / "payload"
        installs.make_tree(self.payload, 3, seed=3, depth=1)

    def installer(self, name, install_url, uninstall_url="", reinstall_url="", version="2.5"):
        manifest = manifests.write_manifest(
            self.work / f"{name}.toml", self.payload, product=PRODUCT, version=version, default_dir=INSTALL_DIR,
            uninstall_subfolder="uninstall",
            sections={"notify": {"install": install_url, "uninstall": uninstall_url, "reinstall": reinstall_url}})
        return manifests.build(manifest, self.work / f"{name}.exe")

    def timed_install(self, prefix, installer):
        started = time.monotonic()
        run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
        self.assertEqual(run.exit_code, 1, run.dump())
        return time.monotonic() - started

    def test_after_installation_and_uninstallation(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix, HttpServer() as server:
                installer = self.installer("answered", server.url("/notify?event=install&v=%version%"),
                                           server.url("/notify?event=uninstall&v=%version%"))
                self.timed_install(prefix, installer)
                self.assertEqual(server.paths(), ["/notify?event=install&v=2.5"])
                command = prefix.reg_value(KEY, "QuietUninstallString", view=32)[1]
                program_path, args = split_command(command)
                run = prefix.run(program_path, args, timeout=90, grace=30)
                self.assertEqual(run.exit_code, 0, run.dump())
                self.assertEqual(server.paths(), ["/notify?event=install&v=2.5", "/notify?event=uninstall&v=2.5"])

    def test_an_earlier_installation_makes_it_a_reinstallation(self):
        """In automatic mode the versions are never compared: the earlier
        installation alone decides, whatever the versions."""
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix, HttpServer() as server:
                urls = dict(install_url=server.url("/new?v=%version%"), reinstall_url=server.url("/again?v=%version%"))
                self.timed_install(prefix, self.installer("first", version="2.5", **urls))
                self.timed_install(prefix, self.installer("second", version="2.6", **urls))
                self.assertEqual(server.paths(), ["/new?v=2.5", "/again?v=2.6"])

    def test_a_server_that_never_answers_holds_the_exit_at_most_the_limit(self):
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix, HttpServer() as server:
                answered = self.timed_install(prefix, self.installer("answered", server.url("/notify?v=%version%")))
                # Installed over the first one: a reinstallation.
                silent_url = server.url("/silent?v=%version%")
                silent = self.timed_install(prefix, self.installer("silent", "", reinstall_url=silent_url))
                self.assertIn("/silent?v=2.5", server.paths())
                self.assertLess(silent - answered, TIME_LIMIT + 2.0, (answered, silent))


if __name__ == "__main__":
    unittest.main()

"""Uninstallation end to end: a product with nested folders installed in
automatic mode and removed through its QuietUninstallString, in both
prefixes; the uninstaller program written from the runtime image; and the
faults the uninstaller reports (a file held open, an unknown product, a
damaged uninstall entry, a missing Uninstall.DAT)."""

import struct
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import installs
import manifests
from harness import ARCHS, Prefix, program

PRODUCT = "Keelhold Uninstall Demo"
INSTALL_DIR = "C:\\Keelhold Uninstall Demo"
UNINSTALL_DIR = INSTALL_DIR + "\\uninstall"
UNINSTALLER = UNINSTALL_DIR + "\\Uninstall.exe"
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
# The key lives in the 32-bit view: the runtime is a 32-bit program.
VIEW = 32
RT_ICON, RT_GROUP_ICON = 3, 14
FILE_DELETE_PREFIX = "Could not delete"


def icon_file(sizes):
    """An .ico of 32-bit images of the given sizes."""
    images = []
    for size in sizes:
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = bytes([size, 0x80, 0x40, 0xFF]) * (size * size)
        mask = b"\0" * (((size + 31) // 32) * 4 * size)
        images.append(header + pixels + mask)
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def pe_sections(exe):
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    assert exe[pe:pe + 4] == b"PE\0\0"
    count = struct.unpack_from("<H", exe, pe + 6)[0]
    table = pe + 24 + struct.unpack_from("<H", exe, pe + 20)[0]
    out = {}
    for i in range(count):
        entry = table + 40 * i
        name = exe[entry:entry + 8].rstrip(b"\0").decode()
        vsize, rva, raw_size, raw = struct.unpack_from("<IIII", exe, entry + 8)
        out[name] = (rva, raw, raw_size)
    return out


def pe_resources(exe):
    """{type: {id: data}} of the numbered resources (first language each)."""
    rva, raw, _ = pe_sections(exe)[".rsrc"]

    def directory(offset):
        named, numbered = struct.unpack_from("<HH", exe, raw + offset + 12)
        for i in range(named + numbered):
            ident, target = struct.unpack_from("<II", exe, raw + offset + 16 + 8 * i)
            yield ident, target

    out = {}
    for type_id, type_target in directory(0):
        if type_id & 0x80000000 or not type_target & 0x80000000:
            continue
        for res_id, res_target in directory(type_target & 0x7FFFFFFF):
            if res_id & 0x80000000:
                continue
            _, leaf = next(directory(res_target & 0x7FFFFFFF))
            data_rva, size = struct.unpack_from("<II", exe, raw + leaf)
            start = raw + data_rva - rva
            out.setdefault(type_id, {})[res_id] = exe[start:start + size]
    return out


def split_command(command):
    """A registered command line: the quoted program and the rest."""
    assert command.startswith('"'), command
    end = command.index('"', 1)
    return command[1:end], command[end + 1:].strip()


# Another product's value, and a translated string that names it in the form
# of a section the uninstaller deletes values from.
OTHER_KEY = "HKLM\\Software\\Other Vendor"
STEERING_STRING = "Uninstall stopped.\r\n[Registry]\r\n\\" + OTHER_KEY + "\\Setting"


class UninstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="kh-uninstall-"))
        payload = cls.work / "payload"
        cls.files = installs.make_tree(payload, 60, seed=7, depth=3)
        (cls.work / "uninstall.ico").write_bytes(icon_file([16, 32, 48]))
        (cls.work / "product.ico").write_bytes(icon_file([32]))
        manifest = manifests.write_manifest(
            cls.work / "product.toml", payload, product=PRODUCT, version="3.1", default_dir=INSTALL_DIR,
            uninstall_subfolder="uninstall",
            sections={"uninstall": {"icon": str(cls.work / "uninstall.ico")},
                      "product": {"icon": str(cls.work / "product.ico")},
                      "strings": {"58": FILE_DELETE_PREFIX, "101": STEERING_STRING},
                      "batches": {"uninstall1": "echo before> C:\\before.txt",
                                  "uninstall2": "echo after> C:\\after.txt"},
                      "flags": {"uninstall_batch1_hidden": True, "uninstall_batch2_hidden": True,
                                "reboot_marker": True}})
        cls.installer = manifests.build(manifest, cls.work / "setup.exe")

    def install(self, prefix):
        run = installs.run_installer(prefix, installs.installer_in(prefix, self.installer))
        self.assertEqual(run.exit_code, 1, run.dump())
        self.assertEqual(run.messages(), [])
        self.assertTrue(prefix.exists(UNINSTALLER))

    def key_value(self, prefix, name):
        value = prefix.reg_value(KEY, name, view=VIEW)
        return value[1] if value else None

    def uninstall(self, prefix, quiet=True, plan=()):
        program_path, args = split_command(self.key_value(prefix, "QuietUninstallString" if quiet
                                                          else "UninstallString"))
        return prefix.run(program_path, args, plan=plan, timeout=90, grace=30)

    def uninstall_log(self, prefix, name=PRODUCT):
        """The uninstallation's own log in the user's Temp folder, or None."""
        path = f"C:\\users\\{prefix.user}\\Temp\\{name} Uninstall.LOG"
        return prefix.read_text(path) if prefix.exists(path) else None

    def private_temp_folders(self, prefix):
        temp = prefix.host_path(f"C:\\users\\{prefix.user}\\Temp")
        return sorted(p.name for p in temp.glob("KHB*.tmp")) if temp.exists() else []

    def installed_paths(self):
        for rel in self.files:
            yield INSTALL_DIR + "\\" + rel.replace("/", "\\")

    def test_round_trip(self):
        top = sorted({rel.split("/")[0] for rel in self.files if "/" in rel})[0]
        user_folder = INSTALL_DIR + "\\" + top
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                self.install(prefix)
                self.assertEqual(self.key_value(prefix, "DisplayIcon"), UNINSTALL_DIR + "\\product.ico")
                self.assertTrue(prefix.exists(INSTALL_DIR + "\\reboot.dat"))
                prefix.host_path(user_folder + "\\notes.txt").write_bytes(b"mine")
                prefix.reg_add(OTHER_KEY, "Setting", "theirs", view=VIEW)
                temp_before = self.private_temp_folders(prefix)

                run = self.uninstall(prefix)
                self.assertEqual(run.exit_code, 0, run.dump())
                self.assertFalse(run.timed_out)
                self.assertEqual(run.messages(), [])

                for path in self.installed_paths():
                    self.assertFalse(prefix.exists(path), path)
                self.assertIsNone(prefix.registry(KEY, view=VIEW), "the uninstall key stayed")
                self.assertEqual(prefix.reg_value(OTHER_KEY, "Setting", view=VIEW)[1], "theirs")
                # The self-removal batch has run once the uninstaller ended.
                self.assertFalse(prefix.exists(UNINSTALL_DIR), prefix.listdir(INSTALL_DIR))
                self.assertEqual(prefix.listdir(INSTALL_DIR), [user_folder.rsplit("\\", 1)[1]])
                self.assertEqual(prefix.listdir(user_folder), ["notes.txt"])
                self.assertEqual(self.private_temp_folders(prefix), temp_before, "delunins.bat's folder stayed")
                # Both uninstall batches ran, before and after the removal.
                self.assertEqual(prefix.read_file("C:\\before.txt").strip(), b"before")
                self.assertEqual(prefix.read_file("C:\\after.txt").strip(), b"after")

    def test_uninstaller_from_runtime_image(self):
        with Prefix("win32") as prefix:
            self.install(prefix)
            exe = prefix.read_file(UNINSTALLER)
            self.assertNotIn(".setup", pe_sections(exe))
            self.assertIn(".setup", pe_sections(self.installer.read_bytes()))
            resources = pe_resources(exe)
            for ident in (1, 2, 3):
                self.assertIn(ident, resources[RT_ICON])
            group = resources[RT_GROUP_ICON][1]
            reserved, kind, count = struct.unpack_from("<HHH", group)
            self.assertEqual((reserved, kind, count), (0, 1, 3))
            ids = [struct.unpack_from("<H", group, 6 + 14 * i + 12)[0] for i in range(count)]
            widths = [group[6 + 14 * i] for i in range(count)]
            self.assertEqual(ids, [1, 2, 3])
            self.assertEqual(widths, [16, 32, 48])
            self.assertEqual(prefix.read_file(UNINSTALL_DIR + "\\uninstall.ico"), icon_file([16, 32, 48]))
            # It runs: an unknown product name gets its message and exit code 0.
            run = prefix.run(UNINSTALLER, '/u:"Not Installed"', timeout=60)
            self.assertEqual(run.exit_code, 0, run.dump())
            self.assertEqual(run.messages(), ["No product named 'Not Installed' is installed."])

    def test_uninstaller_as_copy_of_the_installer(self):
        # Without ProductFlags2 0x20 in the outer header the installer copies itself.
        exe = bytearray(self.installer.read_bytes())
        rva, raw, _ = pe_sections(bytes(exe))[".setup"]
        flags2 = struct.unpack_from("<I", exe, raw + 11)[0]
        self.assertTrue(flags2 & 0x20)
        struct.pack_into("<I", exe, raw + 11, flags2 & ~0x20)
        copying = self.work / "copying.exe"
        copying.write_bytes(bytes(exe))
        with Prefix("win32") as prefix:
            run = installs.run_installer(prefix, installs.installer_in(prefix, copying))
            self.assertEqual(run.exit_code, 1, run.dump())
            self.assertEqual(prefix.read_file(UNINSTALLER), bytes(exe))
            self.assertEqual(self.key_value(prefix, "ProductFlags2"), str(flags2 & ~0x20))
            run = self.uninstall(prefix)
            self.assertEqual(run.exit_code, 0, run.dump())
            self.assertFalse(prefix.exists(UNINSTALL_DIR))
            self.assertIsNone(prefix.registry(KEY, view=VIEW))

    def test_file_held_open(self):
        held = next(self.installed_paths())
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                self.install(prefix)
                holder = subprocess.Popen(["wine", str(program("file_holder.exe")), held, "kh-unused", "120000"],
                                          env=prefix.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
                try:
                    time.sleep(3)  # the holder has opened the file once Wine has started it
                    # Interactive: the confirmation's default is Yes; the failure message is answered OK.
                    run = self.uninstall(prefix, quiet=False)
                    self.assertEqual(run.exit_code, 2, run.dump())
                    messages = run.messages()
                    self.assertEqual(len(messages), 2, messages)
                    self.assertIn(f"{FILE_DELETE_PREFIX} {held}", messages[1])
                    self.assertIsNotNone(prefix.registry(KEY, view=VIEW), "the key went after a failure")
                    data = prefix.read_file(UNINSTALL_DIR + "\\Uninstall.DAT")
                    # What is left: the file, and the folders it keeps, which the next run removes.
                    folders = []
                    folder = held.rsplit("\\", 1)[0]
                    while folder != INSTALL_DIR:
                        folders.append("~" + folder)
                        folder = folder.rsplit("\\", 1)[0]
                    self.assertEqual(data.split(b"\r\n\r\n[Strings]")[0],
                                     b"".join(installs.ansi(line) + b"\r\n" for line in [held] + folders))
                    self.assertTrue(prefix.exists(UNINSTALLER))
                    # The first batch ran once and is gone; the second waits for a run that succeeds.
                    self.assertTrue(prefix.exists("C:\\before.txt"))
                    self.assertFalse(prefix.exists("C:\\after.txt"))
                    self.assertIsNone(self.key_value(prefix, "UninstallBatch1"))
                    self.assertIsNotNone(self.key_value(prefix, "UninstallBatch2"))
                    log = self.uninstall_log(prefix)
                    self.assertIn(f"Uninstallation log for: {PRODUCT}\r\n", log)
                    self.assertIn(f"Install location: {INSTALL_DIR}\r\n", log)
                    self.assertIn("Exit code: 2\r\n", log)
                    self.assertIn(f"*** FAILURE SUMMARY ***\r\n{FILE_DELETE_PREFIX} {held}\r\n", log)
                    # Automatic mode shows nothing and tells the same by its code and log.
                    run = self.uninstall(prefix)
                    self.assertEqual((run.exit_code, run.messages()), (2, []), run.dump())
                    self.assertIn(f"{FILE_DELETE_PREFIX} {held}\r\n", self.uninstall_log(prefix))
                finally:
                    holder.kill()
                    holder.wait(timeout=30)
                    prefix.shutdown()
                run = self.uninstall(prefix)
                self.assertEqual(run.exit_code, 0, run.dump())
                self.assertEqual(run.messages(), [])
                self.assertFalse(prefix.exists(INSTALL_DIR), "the installation folder stayed")
                self.assertTrue(prefix.exists("C:\\after.txt"))
                self.assertIsNone(prefix.registry(KEY, view=VIEW))
                log = self.uninstall_log(prefix)
                self.assertIn("Exit code: 0\r\n", log)
                self.assertNotIn("FAILURE", log)

    def test_uninstall_from_the_downloaded_installer(self):
        # /u: given to the installer the user downloaded: the product goes with
        # its registered uninstaller and uninstall folder; the download stays.
        downloaded = "C:\\installers\\setup.exe"
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                self.install(prefix)
                run = prefix.run(downloaded, f'/a /u:"{PRODUCT}"', timeout=90, grace=30)
                self.assertEqual(run.exit_code, 0, run.dump())
                self.assertEqual(prefix.read_file(downloaded), self.installer.read_bytes())
                self.assertIsNone(prefix.registry(KEY, view=VIEW))
                self.assertFalse(prefix.exists(UNINSTALLER), "the registered uninstaller stayed")
                self.assertFalse(prefix.exists(INSTALL_DIR), "the installation folder stayed")

    def test_uninstall_batch_that_cannot_start(self):
        # A folder where the batch's script goes: no batch can be written. The
        # batch is kept with the product's entry and runs with the next run.
        manifest = manifests.write_manifest(
            self.work / "after-only.toml", self.work / "payload", product=PRODUCT, version="3.1",
            default_dir=INSTALL_DIR, uninstall_subfolder="uninstall",
            sections={"batches": {"uninstall2": "echo after> C:\\after.txt"},
                      "flags": {"uninstall_batch2_hidden": True}})
        cases = [(self.installer, "UninstallBatch1"), (manifests.build(manifest, self.work / "after-only.exe"),
                                                       "UninstallBatch2")]
        blocker = INSTALL_DIR + "\\SETUPBAT.BAT"
        for installer, failing in cases:
            with self.subTest(batch=failing), Prefix(ARCHS[0]) as prefix:
                run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
                self.assertEqual(run.exit_code, 1, run.dump())
                prefix.host_path(blocker).mkdir()
                run = self.uninstall(prefix)
                self.assertEqual((run.exit_code, run.messages()), (2, []), run.dump())
                self.assertIsNotNone(self.key_value(prefix, failing), "the batch was lost")
                self.assertIn(f"Failed to run the uninstall batch {failing}", self.uninstall_log(prefix))
                self.assertFalse(prefix.exists("C:\\after.txt"))
                self.assertTrue(prefix.exists(UNINSTALLER))
                self.assertTrue(prefix.exists(UNINSTALL_DIR + "\\Uninstall.DAT"))
                prefix.host_path(blocker).rmdir()
                run = self.uninstall(prefix)
                self.assertEqual(run.exit_code, 0, run.dump())
                self.assertTrue(prefix.exists("C:\\after.txt"))
                self.assertIsNone(prefix.registry(KEY, view=VIEW))
                self.assertFalse(prefix.exists(INSTALL_DIR), "the installation folder stayed")

    def test_no_desktop(self):
        # A session that can make no window (Wine's desktop started without a
        # display, as a service session has none): automatic mode removes the
        # product without its windows and says so in the log; interactive
        # mode, which needs them, ends with the code of an error.
        manifest = manifests.write_manifest(
            self.work / "windowed.toml", self.work / "payload", product=PRODUCT, version="3.1",
            default_dir=INSTALL_DIR, uninstall_subfolder="uninstall", progress_window=True,
            flags={"no_background_window": False})
        installer = manifests.build(manifest, self.work / "windowed.exe")
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = installs.run_installer(prefix, installs.installer_in(prefix, installer))
                self.assertEqual(run.exit_code, 1, run.dump())
                prefix.shutdown()
                with_display = prefix.env
                prefix.env = {k: v for k, v in with_display.items() if k != "DISPLAY"}
                try:
                    run = self.uninstall(prefix, quiet=False)
                    self.assertEqual(run.exit_code, 1, run.dump())
                    self.assertTrue(prefix.exists(next(self.installed_paths())))
                    run = self.uninstall(prefix)
                    self.assertEqual(run.exit_code, 0, run.dump())
                    log = self.uninstall_log(prefix)
                finally:
                    prefix.shutdown()
                    prefix.env = with_display
                self.assertIn("The background window could not be created", log)
                self.assertIn("The progress window could not be created", log)
                self.assertIn("Exit code: 0\r\n", log)
                for path in self.installed_paths():
                    self.assertFalse(prefix.exists(path), path)
                self.assertIsNone(prefix.registry(KEY, view=VIEW))
                self.assertFalse(prefix.exists(INSTALL_DIR), "the installation folder stayed")

    def test_folder_names_reach_the_batch_intact(self):
        odd = "C:\\Tom & Jerry %TEMP% ^x"
        with Prefix("win64") as prefix:
            prefix.host_path("C:\\Tom").mkdir()  # what a cut-off "rd C:\\Tom" would remove
            exe = installs.installer_in(prefix, self.installer)
            run = prefix.run(exe, f'/a /d:"{odd}"', timeout=120)
            self.assertEqual(run.exit_code, 1, run.dump())
            self.assertTrue(prefix.exists(odd + "\\uninstall\\Uninstall.exe"))
            run = self.uninstall(prefix)
            self.assertEqual(run.exit_code, 0, run.dump())
            self.assertFalse(prefix.exists(odd), "the batch did not remove the folder")
            self.assertTrue(prefix.exists("C:\\Tom"))
            self.assertIsNone(prefix.registry(KEY, view=VIEW))

    def test_whole_folder_removal_spares_special_folders(self):
        manifest = manifests.write_manifest(
            self.work / "whole.toml", self.work / "payload", product=PRODUCT, version="3.1",
            default_dir=INSTALL_DIR, uninstall_subfolder="uninstall", flags={"remove_install_folder": True})
        installer = manifests.build(manifest, self.work / "whole.exe")
        with Prefix("win32") as prefix:
            exe = installs.installer_in(prefix, installer)
            # An ordinary folder goes with what the user put there.
            self.assertEqual(prefix.run(exe, "/a", timeout=120).exit_code, 1)
            prefix.host_path(INSTALL_DIR + "\\mine.txt").write_bytes(b"mine")
            self.assertEqual(self.uninstall(prefix).exit_code, 0)
            self.assertFalse(prefix.exists(INSTALL_DIR))
            # Documents stays with the user's files; what was installed there goes.
            documents = f"C:\\users\\{prefix.user}\\Documents"
            prefix.host_path(documents).mkdir(parents=True, exist_ok=True)
            prefix.host_path(documents + "\\letter.txt").write_bytes(b"dear")
            run = prefix.run(exe, f'/a /d:"{documents}"', timeout=120)
            self.assertEqual(run.exit_code, 1, run.dump())
            self.assertEqual(self.uninstall(prefix).exit_code, 0)
            self.assertEqual(prefix.listdir(documents), ["letter.txt"])
            self.assertIsNone(prefix.registry(KEY, view=VIEW))

    def test_interactive_with_progress_window(self):
        manifest = manifests.write_manifest(
            self.work / "window.toml", self.work / "payload", product=PRODUCT, version="3.1",
            default_dir=INSTALL_DIR, uninstall_subfolder="uninstall", progress_window=True,
            flags={"uninstall_complete_message": True},
            sections={"strings": {"53": "Remove <product>?", "55": "Removing <product>", "71": "Please wait.",
                                  "15": "Removed", "34": "<product> is gone."}})
        installer = manifests.build(manifest, self.work / "window.exe")
        with Prefix("win32") as prefix:
            exe = installs.installer_in(prefix, installer)
            self.assertEqual(prefix.run(exe, "/a", timeout=120).exit_code, 1)
            run = self.uninstall(prefix, quiet=False)
            self.assertEqual(run.exit_code, 0, run.dump())
            boxes = [(b["title"], b["message"]) for b in run.message_boxes()]
            self.assertEqual(boxes, [(f"Removing {PRODUCT}", f"Remove {PRODUCT}?"),
                                     ("Removed", f"{PRODUCT} is gone.")])
            dialogs = [d for d in run.windows("dialog") if d["title"] == f"Removing {PRODUCT}"]
            self.assertTrue(dialogs, run.titles())
            texts = {c.get("id"): c.get("text") for d in dialogs for c in d.get("controls", [])}
            self.assertEqual(texts.get(1035), "Please wait.")
            self.assertFalse(prefix.exists(INSTALL_DIR))

    def test_upgrade_then_removal_takes_what_both_versions_made(self):
        """Version 2 no longer ships old\\old.txt nor the registry value of
        version 1; removing version 2 takes those away too, and leaves the
        user's own value beside them."""
        value_key = "HKLM\\Software\\KH Upgrade Demo"
        work = self.work / "upgrade"
        versions = {}
        for version, files in (("1.0", {"a.txt": b"one", "old/old.txt": b"old"}), ("2.0", {"a.txt": b"two"})):
            payload = work / version
            for rel, data in files.items():
                (payload / rel).parent.mkdir(parents=True, exist_ok=True)
                (payload / rel).write_bytes(data)
            registry = [{"key": "\\" + value_key, "name": "Old", "data": "1"}] if version == "1.0" else []
            manifest = manifests.write_manifest(
                work / f"{version}.toml", payload, product=PRODUCT, version=version, default_dir=INSTALL_DIR,
                uninstall_subfolder="uninstall", lists={"registry": registry})
            versions[version] = manifests.build(manifest, work / f"setup-{version}.exe")
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                for version in ("1.0", "2.0"):
                    run = installs.run_installer(prefix, installs.installer_in(prefix, versions[version]))
                    self.assertEqual(run.exit_code, 1, run.dump())
                self.assertEqual(prefix.read_file(INSTALL_DIR + "\\a.txt"), b"two")
                self.assertEqual(prefix.reg_value(value_key, "Old", view=VIEW)[1], "1")
                prefix.reg_add(value_key, "Mine", "kept", view=VIEW)

                run = self.uninstall(prefix)
                self.assertEqual(run.exit_code, 0, run.dump())
                self.assertFalse(prefix.exists(INSTALL_DIR))
                self.assertIsNone(prefix.reg_value(value_key, "Old", view=VIEW))
                self.assertEqual(prefix.reg_value(value_key, "Mine", view=VIEW)[1], "kept")
                self.assertIsNone(prefix.registry(KEY, view=VIEW))

    def test_refusals(self):
        runtime = program("keelhold-setup.exe")
        broken = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Broken Product"
        for arch in ARCHS:
            with self.subTest(arch=arch), Prefix(arch) as prefix:
                run = prefix.run(runtime, '/u:"Nothing Here"')
                self.assertEqual((run.exit_code, run.messages()), (0, ["No product named 'Nothing Here' is installed."]))
                self.assertIn("No product named 'Nothing Here' is installed.", self.uninstall_log(prefix, "Nothing Here"))
                # A name that cannot be a file name still gets its log.
                run = prefix.run(runtime, '/a /u:"Odd: a/b?"')
                self.assertEqual((run.exit_code, run.messages()), (0, []))
                self.assertIn("Exit code: 0\r\n", self.uninstall_log(prefix, "Odd_ a_b_"))

                prefix.reg_add(broken, "DisplayName", "Broken Display", view=VIEW)
                run = prefix.run(runtime, '/u:"Broken Product"')
                self.assertEqual(run.exit_code, 3, run.dump())
                self.assertEqual(run.messages(), ["The uninstall information for Broken Display is corrupt.\r\n\r\n"
                                                  "The uninstallation cannot be performed."])

                self.install(prefix)
                prefix.host_path(UNINSTALL_DIR + "\\Uninstall.DAT").unlink()
                run = self.uninstall(prefix, quiet=False)
                self.assertEqual(run.exit_code, 3, run.dump())
                [message] = run.messages()
                self.assertTrue(message.startswith(f"The uninstall information for {PRODUCT} could not be loaded."
                                                   f"\r\n\r\nFilepath: {UNINSTALL_DIR}\\Uninstall.DAT\r\nCode 3: "),
                                message)
                self.assertTrue(prefix.exists(INSTALL_DIR + "\\" + next(iter(self.files)).replace("/", "\\")))
                self.assertIsNotNone(prefix.registry(KEY, view=VIEW))
                log = self.uninstall_log(prefix)
                self.assertIn("Exit code: 3\r\n", log)
                self.assertIn(f"The uninstall information for {PRODUCT} could not be loaded.", log)


if __name__ == "__main__":
    unittest.main()

"""The shipped runtime as a file: a stripped PE32 GUI program for i386 with
its manifest, icon 1 and version block, importing system DLLs only."""

import os
import re
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ET

from harness import program

# DLLs the loader resolves from System32 (or, for the common controls, the
# side-by-side store named in the manifest); everything else is loaded by name.
SYSTEM_DLLS = {"advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
               "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "ws2_32.dll"}

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24

SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10",
}


class Pe:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        assert data[pe:pe + 4] == b"PE\0\0"
        self.machine, self.nsections, _, self.symtab, self.nsymbols, opt_size, self.flags = \
            struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", data, opt)[0]
        self.subsystem = struct.unpack_from("<H", data, opt + 68)[0]
        self.dll_flags = struct.unpack_from("<H", data, opt + 70)[0]
        self.rsrc_rva = struct.unpack_from("<I", data, opt + 96 + 2 * 8)[0]
        self.sections = []
        for i in range(self.nsections):
            e = opt + opt_size + 40 * i
            name = data[e:e + 8].rstrip(b"\0").decode()
            vsize, va, rsize, raw = struct.unpack_from("<IIII", data, e + 8)
            self.sections.append((name, va, max(vsize, rsize), raw))

    def offset(self, rva):
        for _, va, size, raw in self.sections:
            if va <= rva < va + size:
                return rva - va + raw
        raise ValueError(hex(rva))

    def resources(self):
        """{(type, name): bytes} of the first language of each resource."""
        base = self.offset(self.rsrc_rva)

        def entries(off):
            named, ids = struct.unpack_from("<HH", self.data, off + 12)
            for i in range(named + ids):
                ident, target = struct.unpack_from("<II", self.data, off + 16 + 8 * i)
                yield ident, target

        out = {}
        for rtype, t1 in entries(base):
            for name, t2 in entries(base + (t1 & 0x7FFFFFFF)):
                _, t3 = next(entries(base + (t2 & 0x7FFFFFFF)))
                rva, size = struct.unpack_from("<II", self.data, base + t3)
                out[(rtype, name)] = self.data[self.offset(rva):self.offset(rva) + size]
        return out


@unittest.skipIf(os.environ.get("KH_ARCH") == "win64", "the file is the same for both prefixes")
class RuntimeExeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.path = program("keelhold-setup.exe")
        cls.pe = Pe(cls.path.read_bytes())
        cls.resources = cls.pe.resources()

    def test_pe32_gui_i386_stripped_with_security_flags(self):
        self.assertEqual(self.pe.magic, 0x10B)      # PE32
        self.assertEqual(self.pe.machine, 0x14C)    # i386
        self.assertEqual(self.pe.subsystem, 2)      # Windows GUI
        self.assertEqual(self.pe.dll_flags & 0x140, 0x140)  # ASLR and DEP
        self.assertEqual((self.pe.symtab, self.pe.nsymbols), (0, 0))
        self.assertFalse([s for s in self.pe.sections if s[0].startswith(".debug") or s[0].startswith("/")])

    def test_imports_only_system_dlls(self):
        dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", str(self.path)], check=True,
                              capture_output=True, text=True).stdout
        dlls = {m.lower() for m in re.findall(r"DLL Name: (\S+)", dump)}
        self.assertIn("kernel32.dll", dlls)
        self.assertLessEqual(dlls, SYSTEM_DLLS)

    def test_manifest(self):
        text = self.resources[(RT_MANIFEST, 1)].decode("utf-8")
        ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
              "c": "urn:schemas-microsoft-com:compatibility.v1",
              "ws": "http://schemas.microsoft.com/SMI/2005/WindowsSettings"}
        root = ET.fromstring(text)
        level = root.find("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel", ns)
        self.assertEqual((level.get("level"), level.get("uiAccess")), ("requireAdministrator", "false"))
        controls = root.find("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)
        self.assertEqual((controls.get("name"), controls.get("version")), ("Microsoft.Windows.Common-Controls", "6.0.0.0"))
        self.assertEqual(root.find("v3:application/v3:windowsSettings/ws:dpiAware", ns).text.strip(), "true")
        systems = {SUPPORTED_OS.get(e.get("Id")) for e in root.findall("c:compatibility/c:application/c:supportedOS", ns)}
        self.assertEqual(systems, {"Vista", "7", "8", "8.1", "10"})

    def test_icon_1_has_the_system_sizes(self):
        group = self.resources[(RT_GROUP_ICON, 1)]
        count = struct.unpack_from("<H", group, 4)[0]
        sizes = set()
        for i in range(count):
            width, _, _, _, _, bits, size, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            sizes.add(width or 256)
            self.assertEqual(bits, 32)
            self.assertEqual(len(self.resources[(RT_ICON, ident)]), size)
        self.assertLessEqual({16, 32, 48, 256}, sizes)

    def test_version_block(self):
        block = self.resources[(RT_VERSION, 1)]
        fixed = block.find(struct.pack("<I", 0xFEEF04BD))
        self.assertGreater(fixed, 0)
        ms, ls = struct.unpack_from("<II", block, fixed + 8)
        self.assertEqual((ms >> 16, ms & 0xFFFF, ls >> 16), (31, 0, 6))
        for text in ("ProductName", "Keelhold Setup", "OriginalFilename", "keelhold-setup.exe"):
            self.assertIn(text.encode("utf-16-le"), block)


if __name__ == "__main__":
    unittest.main()

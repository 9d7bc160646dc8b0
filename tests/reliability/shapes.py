"""Sound installers of several shapes, built by keelhold-build for the
reliability campaigns: masked and enciphered settings, compressed and stored
data, data read from the file, a background picture, a licence, shortcuts,
registry entries and an association. Each shape knows its payload, so a run
that installs can be checked file by file."""

import struct
from pathlib import Path

import manifests

CIPHER_KEY = "0F1E2D3C4B5A6978"
# The report's own words (string 13), so its first line is recognisable.
REPORT = "PACKAGE DAMAGED %d"
SHAPE_NAMES = ("masked", "cipher", "stored", "from_file", "pictures")


def bitmap(width=8, height=8):
    """A small 24-bit BMP."""
    row = (width * 3 + 3) // 4 * 4
    pixels = b"".join(bytes((x * 30 % 256, y * 30 % 256, 128)) * 1 for y in range(height) for x in range(width))
    rows = b"".join(pixels[y * width * 3:(y + 1) * width * 3].ljust(row, b"\0") for y in range(height))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(rows), 0, 0, 14 + len(info)) + info + rows


def payload_files():
    files = {"readme.txt": b"hello\r\n", "bin/tool.dat": bytes(range(256)) * 40,
             "bin/deep/er/notes.txt": b"notes " * 300, "empty.txt": b""}
    files.update({f"many/f{i:02d}.txt": f"file {i}\n".encode() * (i + 1) for i in range(12)})
    return files


def _sections(shape, work):
    sections = {"strings": {"13": REPORT}}
    if shape == "cipher":
        sections["package"] = {"protection": "cipher", "cipher_key": CIPHER_KEY}
    elif shape == "stored":
        sections["package"] = {"compression": False}
    elif shape == "from_file":
        sections["package"] = {"data_from_file": True}
    elif shape == "pictures":
        (work / "back.bmp").write_bytes(bitmap(16, 12))
        (work / "licence.txt").write_text("Licence text.\n")
        sections["window"] = {"picture": "back.bmp", "picture_size": 40}
        sections["pages"] = {"licences": ["licence.txt"]}
    return sections


def _extras(shape):
    if shape != "pictures":
        return ""
    return ('[[shortcut]]\ntarget = "%InstallDir%\\\\readme.txt"\nname = "Readme"\ndesktop = true\n\n'
            '[[registry]]\nkey = "\\\\HKCU\\\\Software\\\\KhReliability"\nname = "Dir"\ndata = "%InstallDir%"\n\n'
            '[[association]]\nextension = ".khr"\nclass = "KhReliability.Doc"\ndescription = "Doc"\n'
            'command = "\\"%InstallDir%\\\\readme.txt\\" \\"%1\\""\n\n')


class Shape:
    def __init__(self, name, work):
        self.name = name
        work = Path(work) / name
        work.mkdir(parents=True, exist_ok=True)
        self.product = f"Reliability {name}"
        self.files = payload_files()
        payload = work / "payload"
        for rel, data in self.files.items():
            (payload / rel).parent.mkdir(parents=True, exist_ok=True)
            (payload / rel).write_bytes(data)
        manifest = manifests.write_manifest(work / "product.toml", payload, product=self.product,
                                            default_dir="C:\\Reliability", sections=_sections(name, work))
        with open(manifest, "a", encoding="utf-8") as f:
            f.write(_extras(name))
        self.installer = manifests.build(manifest, work / "setup.exe")
        self.data = self.installer.read_bytes()


def build_shapes(work, names=SHAPE_NAMES):
    return {name: Shape(name, work) for name in names}

"""Reads and damages installers in tests: the PE section table, the package's
outer header, the settings block (masked packages), the chunks of the data
area, with every checksum brought up to date after a change, so that a test
can make exactly one thing wrong.

    inst = Installer(path.read_bytes())
    block = inst.settings()                      # inflated settings block
    inst.set_settings(block.replace(b"A", b"B")) # re-encoded, sizes fixed
    inst.set_u32(inst.header_field("file_count"), 0xFFFFFFFF)
    path.write_bytes(inst.bytes())
"""

import struct
import zlib

MAGIC = 0xA4F23DE5
SECTION = b".setup"
CIPHER = 0x1000
CHECKSUM_START = 0x79E2BC9D
# Offsets after the version text's NUL, as the reader walks them.
_FIELDS = ("flags2", "settings_size", "settings_key", "image_checksum", "package_length",
           "file_count", "data_length", "data_checksum")


def checksum(data):
    """The package checksum: words, signed tail bytes, length."""
    if not data:
        return CHECKSUM_START
    whole = len(data) // 4 * 4
    total = CHECKSUM_START + sum(struct.unpack_from(f"<{whole // 4}I", data))
    for b in data[whole:]:
        total += b - 256 if b >= 128 else b
    return (total + len(data)) & 0xFFFFFFFF


def mask(data, key):
    k = struct.pack("<I", key)
    return bytes(b ^ k[i & 3] for i, b in enumerate(data))


def _align(n, a):
    return (n + a - 1) // a * a


class Installer:
    def __init__(self, data):
        self.data = bytearray(data)
        self.pe = self.u16(0x3C)
        self.count = self.u16(self.pe + 6)
        self.table = self.pe + 24 + self.u16(self.pe + 20)
        self.entry = next(self.table + 40 * i for i in range(self.count)
                          if bytes(self.data[self.table + 40 * i:self.table + 40 * i + 8]).rstrip(b"\0") == SECTION)
        self.raw = self.u32(self.entry + 20)
        assert self.u32(self.raw) == MAGIC
        self.fields = self.raw + self.data.index(0, self.raw + 4) + 1 - self.raw

    # --- bytes -------------------------------------------------------------
    def u16(self, at):
        return struct.unpack_from("<H", self.data, at)[0]

    def u32(self, at):
        return struct.unpack_from("<I", self.data, at)[0]

    def set_u32(self, at, value):
        struct.pack_into("<I", self.data, at, value & 0xFFFFFFFF)

    def bytes(self):
        return bytes(self.data)

    # --- the outer header ----------------------------------------------------
    def header_field(self, name):
        """File offset of a header field."""
        return self.fields + 4 * _FIELDS.index(name)

    def field(self, name):
        return self.u32(self.header_field(name))

    def sizes_offset(self):
        return self.fields + 32

    def settings_offset(self):
        at = self.sizes_offset() + 4 * self.field("file_count")
        return at + (8 if self.field("flags2") & CIPHER else 0)

    def data_offset(self):
        return self.settings_offset() + self.field("settings_size")

    def section_end(self):
        return self.raw + self.field("package_length")

    # --- settings ------------------------------------------------------------
    def settings(self):
        assert not self.field("flags2") & CIPHER, "masked packages only"
        at, size = self.settings_offset(), self.field("settings_size")
        return zlib.decompress(mask(bytes(self.data[at:at + size]), self.field("settings_key")))

    def set_settings(self, block, key=None):
        """Stores a new inflated block, masked with its checksum (or key)."""
        key = checksum(block) if key is None else key
        stored = mask(zlib.compress(block, 9), key)
        at, size = self.settings_offset(), self.field("settings_size")
        self._replace(at, size, stored)
        self.set_u32(self.header_field("settings_size"), len(stored))
        self.set_u32(self.header_field("settings_key"), key)

    # --- data area -------------------------------------------------------------
    def chunks(self):
        """File offsets of the chunk headers."""
        out, at, end = [], self.data_offset(), self.data_offset() + self.field("data_length")
        while at < end:
            out.append(at)
            at += 8 + self.u32(at)
        return out

    def refresh_chunk(self, at):
        length = self.u32(at)
        self.set_u32(at + 4, checksum(bytes(self.data[at + 8:at + 8 + length])))

    def refresh_data(self):
        at, length = self.data_offset(), self.field("data_length")
        self.set_u32(self.header_field("data_checksum"), checksum(bytes(self.data[at:at + length])))

    def refresh_image_checksum(self):
        start = self.pe + 92
        self.set_u32(self.header_field("image_checksum"), checksum(bytes(self.data[start:self.raw])))

    # --- section size ------------------------------------------------------------
    def _replace(self, at, size, new):
        """Replaces bytes of the package and resizes the section to match."""
        file_align, section_align = self.u32(self.pe + 60), self.u32(self.pe + 56)
        old_raw = self.u32(self.entry + 16)
        length = self.field("package_length") - size + len(new)
        tail = bytes(self.data[self.raw + old_raw:])
        package = bytes(self.data[self.raw:at]) + new + bytes(self.data[at + size:self.section_end()])
        raw = _align(length, file_align)
        self.data[self.raw:] = package + b"\0" * (raw - length) + tail
        self.set_u32(self.header_field("package_length"), length)
        self.set_u32(self.entry + 8, length)
        self.set_u32(self.entry + 16, raw)
        self.set_u32(self.pe + 32, self.u32(self.pe + 32) - old_raw + raw)
        va = self.u32(self.entry + 12)
        self.set_u32(self.pe + 80, _align(va + length, section_align))
        self.refresh_image_checksum()

"""Reads the fields of a shell link (.lnk) file back from its bytes: the
header, the location block and the string data of the link format."""

import struct

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
SHOW_NAMES = {1: "normal", 3: "maximised", 7: "minimised"}


def _cstring(data, offset, wide):
    if wide:
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    return data[offset:data.index(b"\0", offset)].decode("cp1252")


def read_link(data):
    """{target, arguments, working_folder, icon, icon_index, show, description}."""
    size, = struct.unpack_from("<I", data, 0)
    if size != 0x4C:
        raise ValueError("not a shell link")
    flags, = struct.unpack_from("<I", data, 20)
    icon_index, show = struct.unpack_from("<iI", data, 56)
    pos = 0x4C
    if flags & HAS_ID_LIST:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = None
    if flags & HAS_LINK_INFO:
        info_size, header_size, info_flags = struct.unpack_from("<III", data, pos)
        base_offset, = struct.unpack_from("<I", data, pos + 16)
        suffix_offset, = struct.unpack_from("<I", data, pos + 24)
        if info_flags & 1:
            if header_size >= 0x24:
                base_w, suffix_w = struct.unpack_from("<II", data, pos + 28)
                target = _cstring(data, pos + base_w, True) + _cstring(data, pos + suffix_w, True)
            else:
                target = _cstring(data, pos + base_offset, False) + _cstring(data, pos + suffix_offset, False)
        pos += info_size
    wide = bool(flags & IS_UNICODE)
    strings = {}
    for bit, name in ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, "relative_path"),
                      (HAS_WORKING_DIR, "working_folder"), (HAS_ARGUMENTS, "arguments"),
                      (HAS_ICON_LOCATION, "icon")):
        if flags & bit:
            count, = struct.unpack_from("<H", data, pos)
            pos += 2
            width = 2 if wide else 1
            raw = data[pos:pos + count * width]
            # Some writers count the terminating NUL as well.
            strings[name] = raw.decode("utf-16-le" if wide else "cp1252").rstrip("\0")
            pos += count * width
    return {"target": target, "arguments": strings.get("arguments", ""),
            "working_folder": strings.get("working_folder", ""), "icon": strings.get("icon", ""),
            "icon_index": icon_index, "show": SHOW_NAMES.get(show, show),
            "description": strings.get("description", "")}

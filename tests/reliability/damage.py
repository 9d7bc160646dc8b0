"""One damage per case to a sound installer, drawn from a seeded generator and
weighted toward the package's outer header and its settings: bit flips, byte
and word overwrites, truncations that keep the PE headers loadable, zeroed
tails, and field-aware changes of counts, sizes and lengths, some with every
checksum brought up to date so that the reader's own checks meet them.

    for case in cases(shapes, seed=18, count=200): case.data, case.label
"""

import random
import struct

from package_tool import Installer

# Values that break counts, sizes and lengths in the ways readers get wrong.
EDGE_VALUES = (0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
               0xFFFFFFFE, 0x40000000, 0x3FFFFFFF)


class Case:
    def __init__(self, number, shape, kind, detail, data):
        self.number, self.shape, self.kind, self.detail, self.data = number, shape, kind, detail, data

    @property
    def label(self):
        return f"case {self.number} {self.shape} {self.kind} {self.detail}"


def _value(rng, old=None):
    if old is not None and rng.random() < 0.3:
        return (old + rng.choice((-1, 1, 2, -2, 0x100, 0x10000))) & 0xFFFFFFFF
    return rng.choice(EDGE_VALUES) if rng.random() < 0.7 else rng.getrandbits(32)


def _flip(inst, rng, start, end):
    at = rng.randrange(start, end)
    bit = rng.randrange(8)
    inst.data[at] ^= 1 << bit
    return f"flip @{at:#x} bit {bit}"


def _overwrite(inst, rng, start, end):
    width = rng.choice((1, 2, 4))
    at = rng.randrange(start, max(start + 1, end - width))
    old = int.from_bytes(inst.data[at:at + width], "little")
    value = _value(rng, old) & ((1 << (8 * width)) - 1)
    inst.data[at:at + width] = value.to_bytes(width, "little")
    return f"u{8 * width} @{at:#x} {old:#x}->{value:#x}"


def header_flip(inst, rng):
    return _flip(inst, rng, inst.raw, inst.settings_offset())


def header_word(inst, rng):
    return _overwrite(inst, rng, inst.raw, inst.settings_offset())


def header_field(inst, rng):
    names = ("settings_size", "package_length", "file_count", "data_length", "flags2", "settings_key")
    count = inst.field("file_count")
    if count and rng.random() < 0.3:
        index = rng.randrange(count)
        at = inst.sizes_offset() + 4 * index
        name = f"file size {index}"
    else:
        name = rng.choice(names)
        at = inst.header_field(name)
    old = inst.u32(at)
    value = _value(rng, old)
    inst.set_u32(at, value)
    return f"{name} {old:#x}->{value:#x}"


def settings_flip(inst, rng):
    return _flip(inst, rng, inst.settings_offset(), inst.data_offset())


def settings_word(inst, rng):
    return _overwrite(inst, rng, inst.settings_offset(), inst.data_offset())


def settings_field(inst, rng):
    """A value inside the inflated settings, re-encoded with a fresh checksum:
    only the reader's field checks stand between it and the run."""
    if inst.field("flags2") & 0x1000:
        return settings_word(inst, rng)
    block = bytearray(inst.settings())
    width = rng.choice((1, 2, 4, 4, 4))
    at = rng.randrange(0, len(block) - width)
    old = int.from_bytes(block[at:at + width], "little")
    value = _value(rng, old) & ((1 << (8 * width)) - 1)
    block[at:at + width] = value.to_bytes(width, "little")
    inst.set_settings(bytes(block))
    return f"block u{8 * width} @{at:#x} {old:#x}->{value:#x}"


def data_flip(inst, rng):
    start = inst.data_offset()
    end = min(len(inst.data), start + inst.field("data_length"))
    return _flip(inst, rng, start, end) if end > start else header_flip(inst, rng)


def data_field(inst, rng):
    """A word of a chunk (its length, checksum or a record field), with the
    chunk's and the data area's checksums refreshed when it stays inside."""
    chunks = inst.chunks()
    if not chunks:
        return header_field(inst, rng)
    at = rng.choice(chunks)
    length = inst.u32(at)
    where = rng.randrange(0, min(length + 8, 256)) if rng.random() < 0.6 else rng.randrange(0, length + 8)
    where = min(where, length + 8 - 4)
    old = inst.u32(at + where)
    value = _value(rng, old)
    inst.set_u32(at + where, value)
    if where >= 8 and rng.random() < 0.7:
        inst.refresh_chunk(at)
        inst.refresh_data()
        return f"chunk @{at:#x}+{where} {old:#x}->{value:#x}, checksums refreshed"
    return f"chunk @{at:#x}+{where} {old:#x}->{value:#x}"


def truncate(inst, rng):
    # Past the outer header, so the headers still load.
    cut = rng.randrange(inst.settings_offset(), len(inst.data))
    del inst.data[cut:]
    return f"cut at {cut:#x}"


def zero_tail(inst, rng):
    start = rng.randrange(inst.raw + 4, len(inst.data))
    inst.data[start:] = bytes(len(inst.data) - start)
    return f"zero from {start:#x}"


KINDS = ((header_flip, 16), (header_word, 10), (header_field, 14), (settings_flip, 10), (settings_word, 6),
         (settings_field, 16), (data_flip, 6), (data_field, 8), (truncate, 8), (zero_tail, 6))


def cases(shapes, seed, count, first=0):
    """Cases first .. first+count-1 of the campaign with this seed; each case
    draws from its own generator, so any one can be made again alone."""
    names = sorted(shapes)
    funcs, weights = zip(*KINDS)
    for number in range(first, first + count):
        rng = random.Random(f"{seed}:{number}")
        shape = names[number % len(names)]
        damage = rng.choices(funcs, weights)[0]
        inst = Installer(shapes[shape].data)
        detail = damage(inst, rng)
        yield Case(f"{seed}:{number}", shape, damage.__name__, detail, inst.bytes())

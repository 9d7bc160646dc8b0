/*
 * Checks a bitmap's layout once, then reads single pixels by it. ParsePackedBitmap works out
 * palette, row size and pixel offset, and returns an all-zero layout on failure. PackedBitmapPixel
 * makes no bounds checks, so it needs the same bytes that were parsed.
 */
#include "package/packed_bitmap.h"

namespace pkg {

namespace {

// At 32 bits, 32768 pixels make a row of 131072 bytes, which fits an int; the whole picture needs
// 64-bit sums.
constexpr int kMaxSide = 32768;  // larger than any screen; keeps row sizes in range
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;

bool KnownDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

PackedBitmap ParsePackedBitmap(const String& dib) {
    PackedBitmap none, b;
    b.headerSize = dib.ReadU32(0);
    if (b.headerSize != 12 && b.headerSize != 40 && b.headerSize != 124) return none;
    if (dib.Len() < b.headerSize) return none;
    uint32_t compression = kCompressionNone;
    int64_t used = 0;
    if (b.headerSize == 12) {
        b.width = int(dib.ReadU16(4));
        // Sign-extended so that 0xFFFF becomes -1, one row stored top-down.
        b.height = int(int16_t(dib.ReadU16(6)));
        b.bitCount = int(dib.ReadU16(10));
    } else {
        b.width = dib.ReadU32(4);
        b.height = dib.ReadU32(8);
        b.bitCount = int(dib.ReadU16(14));
        compression = uint32_t(dib.ReadU32(16));
        used = uint32_t(dib.ReadU32(32));
    }
    if (b.width <= 0 || b.width > kMaxSide || b.height == 0 || b.height < -kMaxSide || b.height > kMaxSide)
        return none;
    if (!KnownDepth(b.bitCount)) return none;
    // Run-length and embedded JPEG/PNG pixels are not drawn by this window.
    if (compression == kCompressionBitFields) {
        if (b.bitCount != 16 && b.bitCount != 32) return none;
    } else if (compression != kCompressionNone) {
        return none;
    }
    // After a 40-byte header three 4-byte masks come before the palette; the 124-byte header holds
    // them itself.
    int masks = b.headerSize == 40 && compression == kCompressionBitFields ? 12 : 0;
    int64_t entries = used;
    // No stated count means a full table: 4 bits give 16 entries, while 16 bits and up have none.
    if (entries == 0 || b.headerSize == 12) entries = b.bitCount < 16 ? (int64_t(1) << b.bitCount) : 0;
    if (b.bitCount <= 8 && entries > (int64_t(1) << b.bitCount)) return none;
    if (entries > 256) return none;
    b.paletteEntrySize = b.headerSize == 12 ? 3 : 4;
    b.paletteOffset = b.headerSize + masks;
    b.paletteEntries = int(entries);
    int64_t pixels = int64_t(b.paletteOffset) + entries * b.paletteEntrySize;
    // Rounds rows up to 4 bytes: 10 pixels of 24 bits are 240 bits, so 32 bytes, not 30.
    b.stride = int(((int64_t(b.width) * b.bitCount + 31) / 32) * 4);
    if (pixels + int64_t(b.stride) * b.Rows() > dib.Len()) return none;
    b.pixelOffset = int(pixels);
    return b;
}

uint32_t PackedBitmapPixel(const String& dib, const PackedBitmap& b, int x, int y) {
    // Bottom-up rows are flipped: of 100 rows, y 0 is stored row 99.
    int row = b.height > 0 ? b.Rows() - 1 - y : y;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(dib.Data()) + b.pixelOffset + int64_t(row) * b.stride;
    switch (b.bitCount) {
        // The leftmost pixel is the highest bit: x 10 is bit 5 of byte 1.
        case 1: return (p[x / 8] >> (7 - x % 8)) & 1;
        case 4: return (p[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
        case 8: return p[x];
        case 16: return p[2 * x] | (p[2 * x + 1] << 8);
        case 24: return p[3 * x] | (p[3 * x + 1] << 8) | (uint32_t(p[3 * x + 2]) << 16);
        default: return p[4 * x] | (p[4 * x + 1] << 8) | (uint32_t(p[4 * x + 2]) << 16) | (uint32_t(p[4 * x + 3]) << 24);
    }
}

}  // namespace pkg

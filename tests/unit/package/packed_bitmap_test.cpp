/*
 * Tests the parser for bitmaps made of a header, a palette and pixels in one buffer. Info makes a
 * header followed by a chosen number of zero bytes, so each case can state exactly how much
 * palette and pixel data is there. The parser must refuse a header that asks for more than the
 * buffer holds, and the pixel reader relies on the offset it found.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "package/packed_bitmap.h"

namespace {

// A 40-byte header; fields as in a BMP info header.
String Info(int width, int height, int bits, uint32_t compression = 0, uint32_t used = 0, int extra = 0) {
    // The number of zero bytes after the header stands for palette and pixels together; nothing
    // here compares it with the header's fields, so the two may contradict each other.
    String s;
    uint8_t h[40] = {};
    auto put32 = [&](int at, uint32_t v) { std::memcpy(h + at, &v, 4); };
    put32(0, 40);
    put32(4, uint32_t(width));
    put32(8, uint32_t(height));
    h[12] = 1;
    h[14] = uint8_t(bits);
    put32(16, compression);
    put32(32, used);
    s.AppendBytes(h, 40);
    String pad;
    pad.Fill('\0', extra);
    s.Append(pad);
    return s;
}

struct BitmapCase {
    const char* what;
    String dib;
    bool valid;
};

// Rows are padded to four bytes: two 24-bit pixels take 6, stored as 8, so the top-down case needs
// 16 for two rows. A zero colour count at 4 bits means 16 entries of 4 bytes.
TEST(PackedBitmap, HeadersAreCheckedAgainstTheBytes) {
    // 8 bits, 2 palette entries, 4 x 2 pixels: 40 + 8 + 2 rows of 4.
    const BitmapCase cases[] = {
        {"complete 8-bit", Info(4, 2, 8, 0, 2, 8 + 8), true},
        {"one pixel byte short", Info(4, 2, 8, 0, 2, 8 + 7), false},
        {"palette larger than the depth allows", Info(4, 2, 8, 0, 300, 300 * 4 + 8), false},
        {"full palette from a zero count", Info(1, 1, 4, 0, 0, 16 * 4 + 4), true},
        {"zero count, palette missing", Info(1, 1, 4, 0, 0, 10), false},
        {"huge width", Info(0x40000000, 1, 32, 0, 0, 64), false},
        {"negative width", Info(-4, 2, 24, 0, 0, 64), false},
        {"top-down 24-bit", Info(2, -2, 24, 0, 0, 16), true},
        {"run-length pixels", Info(4, 2, 8, 1, 2, 64), false},
        {"bit fields with masks", Info(1, 1, 32, 3, 0, 12 + 4), true},
        {"bit fields on 8 bits", Info(1, 1, 8, 3, 0, 64), false},
        {"depth 7", Info(1, 1, 7, 0, 0, 1024), false},
        {"header cut short", Info(4, 2, 8).Substr(0, 20), false},
        {"unknown header size", String("\x20\0\0\0", 4), false},
        {"empty", String(), false},
    };
    for (const auto& c : cases) {
        pkg::PackedBitmap b = pkg::ParsePackedBitmap(c.dib);
        EXPECT_EQ(b.Valid(), c.valid) << c.what;
    }
}

TEST(PackedBitmap, PixelsAreReadFromTheTopLeft) {
    String dib = Info(4, 2, 8, 0, 2, 8);
    const char rows[] = {5, 6, 7, 8, 1, 2, 3, 4};  // bottom row first
    dib.AppendBytes(rows, 8);
    pkg::PackedBitmap b = pkg::ParsePackedBitmap(dib);
    ASSERT_TRUE(b.Valid());
    // The pixels start after 40 header bytes and two palette entries of 4 bytes.
    EXPECT_EQ(b.pixelOffset, 48);
    // The top row is stored second, so (0, 0) is the fifth pixel byte, 1, and (3, 1) the fourth,
    // 8.
    EXPECT_EQ(pkg::PackedBitmapPixel(dib, b, 0, 0), 1u);
    EXPECT_EQ(pkg::PackedBitmapPixel(dib, b, 3, 1), 8u);
}

}  // namespace

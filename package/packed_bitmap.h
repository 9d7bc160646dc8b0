#pragma once

// A packed device-independent bitmap (a BMP file without its 14-byte file
// header), as the package carries the background picture. The layout is
// checked against the bytes present before anything reads or draws them: a
// header that lies about its size, depth or rows gives no picture.

#include <cstdint>

#include "base/string.h"

namespace pkg {

struct PackedBitmap {
    int headerSize = 0;      // 12, 40 or 124
    int width = 0;           // 0: no picture
    int height = 0;          // rows; negative for a top-down bitmap
    int bitCount = 0;        // 1, 4, 8, 16, 24 or 32
    int paletteOffset = 0;   // first colour-table entry
    int paletteEntries = 0;  // entries in the colour table
    int paletteEntrySize = 0;  // 3 after a 12-byte header, else 4
    int pixelOffset = 0;     // first pixel row
    int stride = 0;          // bytes per row, padded to 4

    bool Valid() const { return width > 0; }
    int Rows() const { return height < 0 ? -height : height; }
};

// The picture's layout, or an invalid one for anything that does not add up.
PackedBitmap ParsePackedBitmap(const String& dib);

// The pixel value at (x, y) counted from the top-left corner: the palette
// index for depths of 8 bits or fewer, the raw value otherwise. The bitmap
// must be valid and the point inside it.
uint32_t PackedBitmapPixel(const String& dib, const PackedBitmap& bitmap, int x, int y);

}  // namespace pkg

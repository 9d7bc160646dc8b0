// The background picture comes from the package: whatever its header says,
// parsing it and reading every pixel it admits must stay inside the bytes.
#include "package/packed_bitmap.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    String bytes;
    bytes.AppendBytes(data, (int)size);
    pkg::PackedBitmap b = pkg::ParsePackedBitmap(bytes);
    if (!b.Valid()) return 0;
    uint32_t sum = 0;
    for (int y = 0; y < b.Rows(); ++y)
        for (int x = 0; x < b.width; ++x) sum += pkg::PackedBitmapPixel(bytes, b, x, y);
    return sum == 0xFFFFFFFF ? 1 : 0;
}

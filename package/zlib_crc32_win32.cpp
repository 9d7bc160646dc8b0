#include <stdint.h>
#include <zlib.h>

// zlib's inflate calls crc32 only for gzip streams, which the runtime never
// opens (it asks for zlib's own format); defining it here keeps zlib's 7 KB of
// CRC tables out of the program. Bit by bit, so still right if ever called.
extern "C" uLong ZEXPORT crc32(uLong crc, const Bytef* buf, uInt len) {
    if (!buf) return 0;
    uint32_t c = ~uint32_t(crc);
    while (len--) {
        c ^= *buf++;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

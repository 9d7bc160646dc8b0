#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

// The program's own crc32 (linked in place of zlib's) against the standard
// check values, whole and in pieces, as zlib's inflate would call it.
TEST(ProgramCrc32, StandardCheckValuesWholeAndInPieces) {
    struct Case {
        const char* text;
        uLong crc;
    } cases[] = {
        {"", 0x00000000ul},
        {"a", 0xE8B7BE43ul},
        {"123456789", 0xCBF43926ul},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339ul},
    };
    for (const Case& c : cases) {
        uInt n = uInt(std::strlen(c.text));
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(c.text), n), c.crc) << c.text;
        uLong pieces = crc32(0, nullptr, 0);
        for (uInt i = 0; i < n; ++i) pieces = crc32(pieces, reinterpret_cast<const Bytef*>(c.text + i), 1);
        EXPECT_EQ(pieces, c.crc) << c.text;
    }
}

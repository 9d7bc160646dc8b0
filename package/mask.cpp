/*
 * XORs a buffer in place with the key's four bytes in rotation.
 */
#include "package/mask.h"

namespace pkg {

void ApplyMask(uint8_t* data, size_t length, uint32_t key) {
    if (data == nullptr) return;
    // Key 0x11223344 gives 44 33 22 11, so data[5] meets 33.
    const uint8_t keyBytes[4] = {uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16), uint8_t(key >> 24)};
    for (size_t i = 0; i < length; ++i) data[i] ^= keyBytes[i & 3];
}

}  // namespace pkg

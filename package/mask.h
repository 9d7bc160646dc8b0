#pragma once

// The settings block's mask: every whole 32-bit little-endian word is XORed
// with the key, the 1-3 trailing bytes with the key's low, second and third
// byte. Its own inverse.

#include <cstddef>
#include <cstdint>

namespace pkg {

void ApplyMask(uint8_t* data, size_t length, uint32_t key);

}  // namespace pkg

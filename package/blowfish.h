#pragma once

// Blowfish, 16 rounds, standard initial tables, as the package uses it:
// - the key is padded with zero bytes to 8 bytes when shorter, else to a
//   multiple of 4, and the P-array is XORed with its 32-bit words read
//   LITTLE-endian, cycling through the words (classic Blowfish cycles bytes
//   big-endian; the two agree when each 4-byte group of the key is reversed);
// - data is processed in independent 8-byte blocks (no chaining), each half
//   read and written as a big-endian word;
// - an enciphered buffer carries the plaintext length in its last four bytes
//   (u32 little-endian, inside the enciphered data).

#include <cstddef>
#include <cstdint>

namespace pkg {

extern const uint32_t kBlowfishInitP[18];
extern const uint32_t kBlowfishInitS[4][256];

constexpr size_t kBlowfishMaxKey = 72;

class Blowfish {
public:
    // key may be any length up to kBlowfishMaxKey; longer keys are cut.
    Blowfish(const uint8_t* key, size_t keyLength);

    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;

    // In place, 8-byte blocks with big-endian halves; length must be a
    // multiple of 8 (a trailing partial block is left alone).
    void EncryptBuffer(uint8_t* data, size_t length) const;
    void DecryptBuffer(uint8_t* data, size_t length) const;

private:
    uint32_t F(uint32_t x) const;

    uint32_t p_[18];
    uint32_t s_[4][256];
};

// Size of the enciphered form of a plaintext of `plainLength` bytes: the
// plaintext, zero padding and the 4-byte length trailer, a multiple of 8.
size_t EncipheredSize(size_t plainLength);

// Writes EncipheredSize(plainLength) bytes to out.
void EncipherBuffer(const Blowfish& cipher, const uint8_t* plain, size_t plainLength, uint8_t* out);

// Deciphers in place and returns the plaintext length, or -1 when the buffer
// is shorter than 8 bytes, not a multiple of 8, or its length trailer does not
// satisfy total - 12 <= n <= total - 4.
long long DecipherBuffer(const Blowfish& cipher, uint8_t* data, size_t length);

}  // namespace pkg

/*
 * Expands a key into cipher tables and enciphers or deciphers byte buffers in place with them. The
 * constructor builds the tables by running EncryptBlock on them while they are still half done;
 * after that they stay fixed, as the other methods are const. EncipherBuffer and DecipherBuffer
 * add the plaintext length to the last block and recover it from there.
 */
#include "package/blowfish.h"

#include <cstring>

#include "package/format.h"

namespace pkg {

namespace {

uint32_t LoadBE(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void StoreBE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

}  // namespace

Blowfish::Blowfish(const uint8_t* key, size_t keyLength) {
    std::memcpy(p_, kBlowfishInitP, sizeof p_);
    std::memcpy(s_, kBlowfishInitS, sizeof s_);

    if (keyLength > kBlowfishMaxKey) keyLength = kBlowfishMaxKey;
    uint8_t padded[kBlowfishMaxKey] = {};
    if (keyLength != 0) std::memcpy(padded, key, keyLength);
    // The padded length is a multiple of 4 from 8 to 72, so i % words stays inside padded: 10 key
    // bytes give 12, hence 3 words used in turn.
    size_t paddedLength = keyLength < 8 ? 8 : (keyLength + 3) & ~size_t(3);
    size_t words = paddedLength / 4;
    for (size_t i = 0; i < 18; ++i) p_[i] ^= LoadU32(padded + 4 * (i % words));

    // left and right carry over from step to step, and EncryptBlock already sees the entries
    // replaced so far, so the order of filling is part of the result.
    uint32_t left = 0, right = 0;
    for (size_t i = 0; i < 18; i += 2) {
        EncryptBlock(left, right);
        p_[i] = left;
        p_[i + 1] = right;
    }
    for (auto& box : s_) {
        for (size_t i = 0; i < 256; i += 2) {
            EncryptBlock(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

uint32_t Blowfish::F(uint32_t x) const {
    return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

void Blowfish::EncryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= p_[i];
        r ^= F(l);
        uint32_t t = l;
        l = r;
        r = t;
    }
    // Takes back the last round's swap, which lets DecryptBlock run the same rounds with the P
    // entries reversed.
    uint32_t t = l;
    l = r;
    r = t;
    r ^= p_[16];
    l ^= p_[17];
    left = l;
    right = r;
}

void Blowfish::DecryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    for (int i = 17; i > 1; --i) {
        l ^= p_[i];
        r ^= F(l);
        uint32_t t = l;
        l = r;
        r = t;
    }
    uint32_t t = l;
    l = r;
    r = t;
    r ^= p_[1];
    l ^= p_[0];
    left = l;
    right = r;
}

void Blowfish::EncryptBuffer(uint8_t* data, size_t length) const {
    for (size_t i = 0; i + 8 <= length; i += 8) {
        uint32_t l = LoadBE(data + i), r = LoadBE(data + i + 4);
        EncryptBlock(l, r);
        StoreBE(data + i, l);
        StoreBE(data + i + 4, r);
    }
}

void Blowfish::DecryptBuffer(uint8_t* data, size_t length) const {
    for (size_t i = 0; i + 8 <= length; i += 8) {
        uint32_t l = LoadBE(data + i), r = LoadBE(data + i + 4);
        DecryptBlock(l, r);
        StoreBE(data + i, l);
        StoreBE(data + i + 4, r);
    }
}

// 4 bytes of text give 8 and 5 give 16; an empty text still takes one block.
size_t EncipheredSize(size_t plainLength) { return (plainLength + 4 + 7) & ~size_t(7); }

void EncipherBuffer(const Blowfish& cipher, const uint8_t* plain, size_t plainLength, uint8_t* out) {
    size_t total = EncipheredSize(plainLength);
    // Zeroing comes before the copy, so plain must not overlap out.
    std::memset(out, 0, total);
    if (plainLength != 0) std::memcpy(out, plain, plainLength);
    StoreU32(out + total - 4, uint32_t(plainLength));
    cipher.EncryptBuffer(out, total);
}

long long DecipherBuffer(const Blowfish& cipher, uint8_t* data, size_t length) {
    if (data == nullptr || length < 8 || length % 8 != 0) return -1;
    cipher.DecryptBuffer(data, length);
    uint32_t n = LoadU32(data + length - 4);
    // The sums are 64-bit so that a huge n cannot wrap. For 16 bytes, n may be 4 to 12. When this
    // returns -1, data has already been changed in place.
    if (uint64_t(n) + 12 < length || uint64_t(n) + 4 > length) return -1;
    return n;
}

}  // namespace pkg

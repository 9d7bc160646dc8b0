/*
 * Declares a SHA-256 hasher that takes its input in pieces through Update and delivers 32 bytes
 * from Final, and a one-call HMAC.
 */
#pragma once

// SHA-256 and HMAC-SHA-256 (FIPS 180-4, RFC 2104), portable.

#include <cstddef>
#include <cstdint>

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t size);
    void Final(uint8_t digest[32]);

private:
    void Block(const uint8_t* block);
    uint32_t state_[8];
    uint8_t buffer_[64];
    uint64_t length_ = 0;
    size_t used_ = 0;
};

void HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size, uint8_t mac[32]);

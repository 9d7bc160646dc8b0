/*
 * Derives the key in blocks of 32 bytes, each the XOR of a chain of HMAC results that starts from
 * the salt and block number, and appends blocks until keyBytes is reached.
 */
#include "base/pbkdf2.h"

#include "base/sha256.h"
#include "base/string.h"

bool DerivePbkdf2Sha256(const String& password, const String& salt, uint32_t iterations, int keyBytes,
                        String& key) {
    if (iterations == 0 || keyBytes <= 0) return false;
    key.Clear();
    const uint8_t* pw = reinterpret_cast<const uint8_t*>(password.Data());
    for (uint32_t block = 1; key.Len() < keyBytes; ++block) {
        String first = salt;
        // The block number counts from 1 and follows the salt with its high byte first.
        uint8_t counter[4] = {uint8_t(block >> 24), uint8_t(block >> 16), uint8_t(block >> 8), uint8_t(block)};
        first.AppendBytes(counter, 4);
        uint8_t u[32], t[32];
        HmacSha256(pw, size_t(password.Len()), reinterpret_cast<const uint8_t*>(first.Data()), size_t(first.Len()), u);
        for (int i = 0; i < 32; ++i) t[i] = u[i];
        for (uint32_t n = 1; n < iterations; ++n) {
            HmacSha256(pw, size_t(password.Len()), u, 32, u);
            for (int i = 0; i < 32; ++i) t[i] ^= u[i];
        }
        // The last block may be cut: 40 bytes take 32 and then 8.
        int take = keyBytes - key.Len() < 32 ? keyBytes - key.Len() : 32;
        key.AppendBytes(t, take);
    }
    return true;
}

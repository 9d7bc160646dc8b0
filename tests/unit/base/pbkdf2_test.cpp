/*
 * Derives keys from fixed passwords and salts and compares them, as upper-case hex text, with
 * known results.
 */
#include <gtest/gtest.h>

#include "base/pbkdf2.h"
#include "base/string.h"

namespace {

String Hex(const String& bytes) {
    String out;
    // The cast keeps a byte such as 0xFB at 251 where char is signed, so it yields two digits.
    for (int i = 0; i < bytes.Len(); ++i) out.AppendHex(uint8_t(bytes.At(i)), 2);
    return out;
}

// Published PBKDF2-HMAC-SHA256 vectors; on Windows the system computes them.
TEST(Pbkdf2, KnownVectors) {
    struct Case {
        const char* password;
        const char* salt;
        uint32_t iterations;
        int bytes;
        const char* key;
    };
    // SHA-256 gives 32 bytes per block, so the 40-byte row needs a second block, cut after 8
    // bytes.
    const Case cases[] = {
        {"password", "salt", 1, 32, "1205F69EE4AEBD3490F61B430E276E20E17FA686271A966BE27850126D55BA99"},
        {"password", "salt", 2, 32, "AE458BE07EF10BE9219F5FF625693BEB0DBF33B74A87587E4D4BC0884D64396D"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348C89DBCBD32B2F32D814B8116E84CF2B17347EBC1800181C4E2A1FB8DD53E1C635518C7DAC47E9"},
    };
    for (const auto& c : cases) {
        String key;
        // A failed derivation ends the test here, before the key is read.
        ASSERT_TRUE(DerivePbkdf2Sha256(String(c.password), String(c.salt), c.iterations, c.bytes, key));
        EXPECT_STREQ(Hex(key).CStr(), c.key) << c.password << " x" << c.iterations;
    }
}

}  // namespace

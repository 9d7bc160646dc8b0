#pragma once

// PBKDF2 with HMAC-SHA-256: the system's crypto API on Windows, the portable
// SHA-256 of base/sha256 on the host (where the builder hashes passwords).

#include <cstdint>

class String;

// False when the system has no such function or it fails.
bool DerivePbkdf2Sha256(const String& password, const String& salt, uint32_t iterations, int keyBytes,
                        String& key);

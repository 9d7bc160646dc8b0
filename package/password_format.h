#pragma once

// The installation password as the package stores it. Our builder writes a
// salted hash, "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>"; a setting
// without that prefix is the password itself, as other builders write it.

#include <cstdint>

#include "base/string.h"

namespace pkg {

constexpr char kPasswordHashPrefix[] = "pbkdf2-sha256$";
constexpr int kPasswordKeyBytes = 32;
constexpr int kPasswordSaltBytes = 16;
constexpr uint32_t kPasswordIterations = 20000;

struct PasswordHash {
    uint32_t iterations = 0;
    String salt;  // bytes
    String key;   // bytes, kPasswordKeyBytes
};

bool IsHashedPassword(const String& setting);
// False for a setting that has the prefix but not the rest of the form.
bool ParsePasswordHash(const String& setting, PasswordHash& out);
String FormatPasswordHash(const PasswordHash& hash);

// Compares without an early exit, so the time taken says nothing about
// where the texts differ.
bool ConstantTimeEqual(const String& a, const String& b);

}  // namespace pkg

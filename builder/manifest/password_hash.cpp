/*
 * Turns the installation password into the text of a PBKDF2-SHA-256 hash, salted with the leading
 * bytes of a SHA-256 digest; an empty password stays empty.
 */
#include "builder/manifest/password_hash.h"

#include "base/pbkdf2.h"
#include "base/sha256.h"
#include "base/string.h"
#include "package/password_format.h"

std::string HashPassword(const std::string& password, const std::string& productName, const std::string& version) {
    if (password.empty()) return password;
    std::string source = "keelhold password salt";
    // The zero byte keeps the parts apart: name "App1" with version "2" and name "App" with
    // version "12" give different salts.
    source += '\0';
    source += productName;
    source += '\0';
    source += version;
    uint8_t digest[32];
    Sha256 sha;
    sha.Update(source.data(), source.size());
    sha.Final(digest);
    pkg::PasswordHash hash;
    hash.iterations = pkg::kPasswordIterations;
    hash.salt.AppendBytes(digest, pkg::kPasswordSaltBytes);
    String typed(password.data(), int(password.size()));
    if (!DerivePbkdf2Sha256(typed, hash.salt, hash.iterations, pkg::kPasswordKeyBytes, hash.key)) return std::string();
    String text = pkg::FormatPasswordHash(hash);
    return std::string(text.CStr(), size_t(text.Len()));
}

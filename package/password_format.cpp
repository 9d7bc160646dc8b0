/*
 * Converts between the stored text of a password hash and its parts, and compares byte strings.
 * ParsePasswordHash rejects text that departs from the form FormatPasswordHash writes. No key is
 * derived here.
 */
#include "package/password_format.h"

#include "base/containers.h"

namespace pkg {

namespace {

constexpr uint32_t kMaxIterations = 10000000;  // a lying setting must not hang the page

bool DecodeHexField(const String& text, String& out) {
    if (text.IsEmpty() || text.Len() % 2) return false;
    if (text.FindNotOf("0123456789abcdefABCDEF") >= 0) return false;
    out = text;
    out.DecodeHex("");
    return out.Len() == text.Len() / 2;
}

void AppendHexBytes(String& out, const String& bytes) {
    for (int i = 0; i < bytes.Len(); ++i) out.AppendHex(uint8_t(bytes.At(i)), 2);
}

}  // namespace

bool IsHashedPassword(const String& setting) { return setting.StartsWith(kPasswordHashPrefix); }

bool ParsePasswordHash(const String& setting, PasswordHash& out) {
    if (!IsHashedPassword(setting)) return false;
    Vector<String> parts;
    // sizeof counts the NUL, so 14 characters are skipped; a rest of 20000$ab$cd splits into three
    // parts.
    setting.Substr(int(sizeof(kPasswordHashPrefix) - 1)).Split(parts, "$");
    // At most eight digits keep the number far from overflow before the range check.
    if (parts.Count() != 3 || parts[0].IsEmpty() || parts[0].FindNotOf("0123456789") >= 0 || parts[0].Len() > 8)
        return false;
    int pos = 0;
    int64_t iterations = parts[0].ParseInt64(pos);
    if (iterations < 1 || iterations > kMaxIterations) return false;
    // out is filled step by step, so its contents must not be used after a false return.
    out.iterations = uint32_t(iterations);
    if (!DecodeHexField(parts[1], out.salt) || !DecodeHexField(parts[2], out.key)) return false;
    return out.key.Len() == kPasswordKeyBytes;
}

String FormatPasswordHash(const PasswordHash& hash) {
    String out(kPasswordHashPrefix);
    out.AppendUInt(hash.iterations);
    out.AppendChar('$');
    AppendHexBytes(out, hash.salt);
    out.AppendChar('$');
    AppendHexBytes(out, hash.key);
    return out;
}

bool ConstantTimeEqual(const String& a, const String& b) {
    int n = a.Len() > b.Len() ? a.Len() : b.Len();
    // Differing lengths make diff non-zero from the start: 5 and 7 give 2.
    unsigned diff = unsigned(a.Len() ^ b.Len());
    for (int i = 0; i < n; ++i) diff |= unsigned(uint8_t(a.At(i)) ^ uint8_t(b.At(i)));
    return diff == 0;
}

}  // namespace pkg

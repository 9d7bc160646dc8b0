// String: formatting, numbers and code-page conversion.

#include "base/float_text.h"
#include "base/format.h"
#include "base/memory.h"
#include "base/string_ops.h"

#include <stdlib.h>

namespace {

// Turns numbers, sizes and printf-style formats into narrow or wide text, reads numbers back out
// of text, and converts between code pages and UTF-16. Number output is first written as narrow
// ASCII into a small stack buffer; narrow methods append it as it stands, wide ones widen it unit
// by unit. Integer parsing takes a position by reference and moves it past what was read. The two
// conversions measure first, then convert into a local string that the target takes over at the
// end.
constexpr int kFormatUnits = 65536;

// MB_PRECOMPOSED until the system refuses it once (ERROR_INVALID_FLAGS), as
// MultiByteToWideChar does for UTF-8; no flags from then on.
unsigned gToWideFlags = platform::kMbPrecomposed;

// The text is complete in the buffer before the string changes, so an argument may point into the
// string being replaced. FormatV counts units while the string methods take bytes: 5 wide units
// become 10 bytes. The buffer needs 64 KB of stack for narrow text and 128 KB for wide.
template <typename C> void FormatInto(String& s, bool append, const C* format, va_list args) {
    C buffer[kFormatUnits]; // on the stack: formatting allocates nothing
    int n = fmt::FormatV(buffer, kFormatUnits, format, args);
    if (append) {
        s.AppendBytes(buffer, n * (int)sizeof(C));
    } else {
        s.AssignBytes(buffer, n * (int)sizeof(C));
    }
}

// Going through unsigned char keeps a byte of 128 or more from being sign-extended into a wide
// unit. Copying ends at the terminator or after 95 units, whichever comes first.
template <typename C> void AppendAscii(String& s, const char* text) {
    C units[96];
    int n = 0;
    while (text[n] && n < 95) {
        units[n] = (C)(unsigned char)text[n];
        n++;
    }
    s.AppendBytes(units, n * (int)sizeof(C));
}

void FormatAscii(char* out, int cap, const char* format, ...) {
    va_list args;
    va_start(args, format);
    fmt::FormatV(out, cap, format, args);
    va_end(args);
}

// A negative decimals value asks for the shortest form of six decimals: 2.5 becomes "2.500000" and
// then "2.5", while 3 becomes "3.000000", loses its zeros down to the dot and then the dot itself,
// leaving "3".
void DoubleText(char* out, int cap, double value, int decimals) {
    if (decimals >= 0) {
        FormatAscii(out, cap, "%.*f", decimals > 60 ? 60 : decimals, value);
        return;
    }
    FormatAscii(out, cap, "%.6f", value);
    char* dot = strchr(out, '.');
    if (dot) {
        char* end = out + strlen(out);
        while (end > dot + 1 && end[-1] == '0') *--end = 0;
        if (end == dot + 1) *dot = 0;
    }
}

// Digits come out lowest first and are copied back in reverse: 0xAB with minDigits 4 collects
// "BA", writes two zeros and then "AB", giving "00AB". The do loop makes zero yield one digit. The
// buffer behind out must hold 65 bytes, for 64 digits and the terminator.
void HexText(char* out, uint64_t value, int minDigits) {
    char digits[17];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[value & 15];
        value >>= 4;
    } while (value);
    if (minDigits > 64) minDigits = 64;
    int k = 0;
    for (int i = n; i < minDigits; i++) out[k++] = '0';
    while (n) out[k++] = digits[--n];
    out[k] = 0;
}

// The unit is chosen before rounding, so 1048575 is still below the MB limit and prints as
// "1024.00 KB"; 1536 prints as "1.50 KB".
void SizeText(char* out, int cap, uint64_t v) {
    if (v < 1024) {
        FormatAscii(out, cap, "%d bytes", (int)v);
    } else if (v < 1048576) {
        FormatAscii(out, cap, "%.2f KB", v / 1024.0);
    } else if (v <= 1073741823) {
        FormatAscii(out, cap, "%.2f MB", v / 1048576.0);
    } else if (v < (1ull << 40)) {
        FormatAscii(out, cap, "%.2f GB", v / 1073741824.0);
    } else {
        FormatAscii(out, cap, "%.2f TB", v / 1099511627776.0);
    }
}

// Failure shows in pos, which stays put: a position outside the text returns minValue, and a
// missing digit returns 0 even if a sign was present. On success pos lands behind the last digit,
// including digits read after the value has saturated.
template <typename C, typename I> I ParseSigned(const String& s, int& pos, I minValue, I maxValue) {
    int count = StringOps<C>::Count(s);
    const C* u = StringOps<C>::Units(s);
    if (pos < 0 || pos >= count) return minValue;
    int i = pos;
    bool negative = false;
    if (u[i] == '+' || u[i] == '-') negative = u[i++] == '-';
    if (i >= count || u[i] < '0' || u[i] > '9') return 0;
    uint64_t limit = negative ? (uint64_t)maxValue + 1 : (uint64_t)maxValue;
    uint64_t v = 0;
    for (; i < count && u[i] >= '0' && u[i] <= '9'; i++) {
        uint64_t d = (uint64_t)(u[i] - '0');
        // The test is made before multiplying, so v cannot wrap. For int32 "2147483648", v is
        // 214748364 and d is 8; (2147483647 - 8) / 10 is 214748363, so v becomes the limit. With a
        // minus sign the limit is one higher and the value fits exactly.
        v = v > (limit - d) / 10 ? limit : v * 10 + d; // saturates
    }
    pos = i;
    // The magnitude of minValue does not fit in I, so it is returned directly instead of being
    // cast and negated.
    return negative ? (v == (uint64_t)maxValue + 1 ? minValue : -(I)v) : (I)v;
}

// A sign or dot counts as a start whether or not a digit follows. For "x.5" the index is 1, from
// which FindNumber reads 0.5 but FindInt gets 0, as ParseInt needs a digit.
int NumberStart(const String& s) {
    for (int i = 0; i < s.Len(); i++) {
        char c = s.At(i);
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') return i;
    }
    return -1;
}

} // namespace

void String::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(*this, false, format, args);
    va_end(args);
}

void String::FormatW(const wchar16* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(*this, false, format, args);
    va_end(args);
}

void String::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(*this, true, format, args);
    va_end(args);
}

void String::AppendFormatW(const wchar16* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(*this, true, format, args);
    va_end(args);
}

void String::FormatV(const char* format, va_list args) { FormatInto(*this, false, format, args); }
void String::FormatVW(const wchar16* format, va_list args) { FormatInto(*this, false, format, args); }
void String::AppendFormatV(const char* format, va_list args) { FormatInto(*this, true, format, args); }
void String::AppendFormatVW(const wchar16* format, va_list args) { FormatInto(*this, true, format, args); }

void String::FormatSize(uint64_t bytes) {
    char text[64];
    SizeText(text, sizeof text, bytes);
    Assign(text);
}

void String::FormatSizeW(uint64_t bytes) {
    char text[64];
    SizeText(text, sizeof text, bytes);
    // The wide helper can only append, so the old text has to go first.
    Free();
    AppendAscii<wchar16>(*this, text);
}

void String::AppendInt(int64_t value) {
    char text[32];
    FormatAscii(text, sizeof text, "%I64d", value);
    Append(text);
}

void String::AppendIntW(int64_t value) {
    char text[32];
    FormatAscii(text, sizeof text, "%I64d", value);
    AppendAscii<wchar16>(*this, text);
}

void String::AppendUInt(uint64_t value) {
    char text[32];
    FormatAscii(text, sizeof text, "%I64u", value);
    Append(text);
}

void String::AppendDouble(double value, int decimals) {
    // Room for the longest fixed form: a sign, 309 integer digits, the dot and 60 decimals.
    char text[512];
    DoubleText(text, sizeof text, value, decimals);
    Append(text);
}

void String::AppendDoubleW(double value, int decimals) {
    char text[512];
    DoubleText(text, sizeof text, value, decimals);
    AppendAscii<wchar16>(*this, text);
}

void String::AppendHex(uint64_t value, int minDigits) {
    char text[72];
    HexText(text, value, minDigits);
    Append(text);
}

void String::AppendHexW(uint64_t value, int minDigits) {
    char text[72];
    HexText(text, value, minDigits);
    AppendAscii<wchar16>(*this, text);
}

int32_t String::ParseInt(int& pos) const { return ParseSigned<char, int32_t>(*this, pos, INT32_MIN, INT32_MAX); }
int32_t String::ParseIntW(int& index) const { return ParseSigned<wchar16, int32_t>(*this, index, INT32_MIN, INT32_MAX); }
int64_t String::ParseInt64(int& pos) const { return ParseSigned<char, int64_t>(*this, pos, INT64_MIN, INT64_MAX); }
int64_t String::ParseInt64W(int& index) const { return ParseSigned<wchar16, int64_t>(*this, index, INT64_MIN, INT64_MAX); }

double String::FindNumber() const {
    int i = NumberStart(*this);
    return i < 0 ? 0.0 : fmt::ParseDouble(CStr() + i);
}

int32_t String::FindInt() const {
    int i = NumberStart(*this);
    // The parser advances the local index; the caller does not learn where the number ended.
    return i < 0 ? 0 : ParseInt(i);
}

int64_t String::FindInt64() const {
    int i = NumberStart(*this);
    return i < 0 ? 0 : ParseInt64(i);
}

bool String::ToWide(String& target, int codePage) const {
    if (len_ <= 0) {
        target.Free();
        return true;
    }
    if (codePage == platform::kCpUtf16Le || codePage == platform::kCpUtf16Be) {
        // UTF-16 input needs no conversion, just a byte copy, with the pairs swapped for
        // big-endian data.
        target.AssignBytes(data_, len_);
        if (codePage == platform::kCpUtf16Be) target.SwapBytePairs();
        return true;
    }
    if (codePage == -1) codePage = platform::kCpAcp;
    int n = platform::MultiByteToWide(codePage, gToWideFlags, data_, len_, nullptr, 0);
    if (n == 0 && platform::LastError() == platform::kErrorInvalidFlags) {
        gToWideFlags = 0;
        n = platform::MultiByteToWide(codePage, 0, data_, len_, nullptr, 0);
    }
    if (n < 1) {
        target.Free();
        return false;
    }
    // The result is built apart from target, so the source bytes stay readable during the second
    // call even when target is this string. Flags must match those of the measuring call, or the
    // length could differ.
    String local;
    local.SetLenExact(n * 2);
    if (platform::MultiByteToWide(codePage, gToWideFlags, data_, len_, local.WData(), n) != n) {
        target.Free();
        return false;
    }
    target.TakeOver(local);
    return true;
}

bool String::ToNarrow(String& target, int codePage, const char* defaultChar, int options) const {
    int count = WLen();
    if (count <= 0) {
        target.Free();
        return true;
    }
    if (codePage == platform::kCpUtf16Le) {
        target.AssignBytes(data_, count * 2);
        return true;
    }
    if (codePage == -1) codePage = platform::kCpAcp;
    unsigned flags = platform::kWcCompositeCheck |
                     ((options & kToNarrowNoBestFit) ? platform::kWcNoBestFitChars : 0);
    // UTF-7/UTF-8 take neither flags nor a default character (also when the
    // ANSI code page itself is UTF-8).
    int effective = codePage == platform::kCpAcp ? platform::AnsiCodePage() : codePage;
    if (effective == platform::kCpUtf7 || effective == platform::kCpUtf8) {
        flags = 0;
        defaultChar = nullptr;
    }
    const wchar16* src = WStr();
    int n = platform::WideToMultiByte(codePage, flags, src, count, nullptr, 0, defaultChar, nullptr);
    // A code page that rejects the flags gets a second try without them. Clearing the variable
    // also makes the converting call below use what the measurement used.
    if (n == 0 && platform::LastError() == platform::kErrorInvalidFlags) {
        flags = 0;
        n = platform::WideToMultiByte(codePage, 0, src, count, nullptr, 0, defaultChar, nullptr);
    }
    if (n < 1) {
        target.Free();
        return false;
    }
    String local;
    local.SetLenExact(n);
    if (platform::WideToMultiByte(codePage, flags, src, count, local.Data(), n, defaultChar,
                                  nullptr) != n) {
        target.Free();
        return false;
    }
    target.TakeOver(local);
    return true;
}

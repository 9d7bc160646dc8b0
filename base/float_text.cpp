#include "base/float_text.h"

#include <stdint.h>
#include <string.h>

namespace fmt {

namespace {

// An unsigned integer of up to 4,096 bits, least significant word first:
// enough for the 1,131-digit powers of ten a long number's parse needs.
struct Big {
    static constexpr int kWords = 128;
    uint32_t w[kWords];
    int n = 0;  // words in use; the top one is non-zero

    void Trim() {
        while (n && !w[n - 1]) n--;
    }
    void Set(uint64_t v) {
        w[0] = (uint32_t)v;
        w[1] = (uint32_t)(v >> 32);
        n = 2;
        Trim();
    }
    void MulAdd(uint32_t m, uint32_t a) {
        uint64_t carry = a;
        for (int i = 0; i < n; i++) {
            uint64_t t = (uint64_t)w[i] * m + carry;
            w[i] = (uint32_t)t;
            carry = t >> 32;
        }
        if (carry) w[n++] = (uint32_t)carry;
    }
    uint32_t DivSmall(uint32_t d) {
        uint64_t rest = 0;
        for (int i = n - 1; i >= 0; i--) {
            uint64_t t = rest << 32 | w[i];
            w[i] = (uint32_t)(t / d);
            rest = t % d;
        }
        Trim();
        return (uint32_t)rest;
    }
    void ShiftLeft(int bits) {
        if (!n) return;
        int words = bits / 32, s = bits % 32;
        w[n] = 0;
        for (int i = n; i >= 0; i--) {
            uint32_t lower = s && i ? w[i - 1] >> (32 - s) : 0;
            w[i + words] = (s ? w[i] << s : w[i]) | lower;
        }
        for (int i = 0; i < words; i++) w[i] = 0;
        n += words + 1;
        Trim();
    }
    int BitLength() const {
        if (!n) return 0;
        int b = 32;
        while (!(w[n - 1] >> (b - 1))) b--;
        return (n - 1) * 32 + b;
    }
    // Bits from position k up (the value is below 16 << k), which are then cleared.
    uint32_t TakeAbove(int k) {
        int word = k / 32, s = k % 32;
        uint64_t pair = 0;
        if (word < n) pair = w[word];
        if (word + 1 < n) pair |= (uint64_t)w[word + 1] << 32;
        if (word < n) {
            w[word] &= s ? (1u << s) - 1 : 0;
            n = word + 1;
            Trim();
        }
        return (uint32_t)(pair >> s);
    }
};

int Compare(const Big& a, const Big& b) {
    if (a.n != b.n) return a.n < b.n ? -1 : 1;
    for (int i = a.n - 1; i >= 0; i--) {
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    }
    return 0;
}

void Subtract(Big& a, const Big& b) {  // a >= b
    int64_t borrow = 0;
    for (int i = 0; i < a.n; i++) {
        int64_t t = (int64_t)a.w[i] - (i < b.n ? b.w[i] : 0) - borrow;
        borrow = t < 0;
        a.w[i] = (uint32_t)(t + (borrow << 32));
    }
    a.Trim();
}

constexpr uint64_t kHidden = 1ull << 52;

uint64_t Bits(double v) {
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

double FromBits(uint64_t b) {
    double v;
    memcpy(&v, &b, sizeof v);
    return v;
}

// The exact decimal digits of a magnitude: the integer part without leading
// zeros, then fraction digits up to a count; sticky when more non-zero ones follow.
struct Decimal {
    char d[760];
    int count = 0;
    int intDigits = 0;
    bool sticky = false;

    Decimal(uint64_t bits, int fractionDigits) {
        int field = (int)(bits >> 52 & 0x7ff);
        uint64_t m = bits & (kHidden - 1);
        int e = -1074;
        if (field) m |= kHidden, e = field - 1075;
        Big whole, fraction;
        int k = e < 0 ? -e : 0;  // fraction bits
        if (e >= 0) {
            whole.Set(m);
            whole.ShiftLeft(e);
        } else if (k < 64) {
            whole.Set(m >> k);
            fraction.Set(m & ((1ull << k) - 1));
        } else {
            fraction.Set(m);
        }
        char reversed[320];  // the integer digits, the lowest first
        int r = 0;
        while (whole.n) {
            uint32_t chunk = whole.DivSmall(1000000000);
            for (int i = 0; i < 9; i++) reversed[r++] = (char)('0' + chunk % 10), chunk /= 10;
        }
        while (r && reversed[r - 1] == '0') r--;
        while (r) d[count++] = reversed[--r];
        intDigits = count;
        for (int i = 0; i < fractionDigits; i++) {
            if (!fraction.n) {
                d[count++] = '0';
                continue;
            }
            fraction.MulAdd(10, 0);
            d[count++] = (char)('0' + fraction.TakeAbove(k));
        }
        sticky = fraction.n != 0;
    }

    // Keeps the first `keep` digits, rounding the rest off to even. A carry
    // out of the first digit puts a '1' in front (an integer digit more).
    void Round(int keep) {
        bool up = false;
        if (keep < count) {
            bool rest = sticky;
            for (int i = keep + 1; i < count && !rest; i++) rest = d[i] != '0';
            char next = d[keep];
            bool odd = keep > 0 && (d[keep - 1] - '0') % 2;
            up = next > '5' || (next == '5' && (rest || odd));
        }
        while (count < keep) d[count++] = '0';
        count = keep;
        sticky = false;
        int i = keep - 1;
        while (up && i >= 0 && d[i] == '9') d[i--] = '0';
        if (!up) return;
        if (i >= 0) {
            d[i]++;
            return;
        }
        memmove(d + 1, d, (size_t)count);
        d[0] = '1';
        count++;
        intDigits++;
    }

    int FirstSignificant() const {
        for (int i = 0; i < count; i++) {
            if (d[i] != '0') return i;
        }
        return -1;
    }
};

struct Writer {
    char* out;
    int len = 0;
    void Put(char c) { out[len++] = c; }
    void Put(const char* s, int n) {
        memcpy(out + len, s, (size_t)n);
        len += n;
    }
};

void PutFixed(Writer& w, uint64_t bits, int precision, bool alt) {
    Decimal x(bits, precision + 1);
    x.Round(x.intDigits + precision);
    if (x.intDigits) w.Put(x.d, x.intDigits);
    else w.Put('0');
    if (precision || alt) w.Put('.');
    w.Put(x.d + x.intDigits, precision);
}

// The digits of the e form with `precision` decimals, and its exponent.
int Scientific(Decimal& x, int precision, const char** digits) {
    int first = x.FirstSignificant();
    if (first < 0) {
        x.Round(precision + 1);
        *digits = x.d;
        return 0;
    }
    x.Round(first + precision + 1);
    first = x.FirstSignificant();
    while (x.count < first + precision + 1) x.d[x.count++] = '0';
    *digits = x.d + first;
    return x.intDigits - 1 - first;
}

void PutScientific(Writer& w, const char* digits, int precision, int exponent, bool alt, bool upper) {
    w.Put(digits[0]);
    if (precision || alt) w.Put('.');
    w.Put(digits + 1, precision);
    w.Put(upper ? 'E' : 'e');
    w.Put(exponent < 0 ? '-' : '+');
    unsigned e = exponent < 0 ? (unsigned)-exponent : (unsigned)exponent;
    if (e >= 100) w.Put((char)('0' + e / 100));
    w.Put((char)('0' + e / 10 % 10));
    w.Put((char)('0' + e % 10));
}

// Drops the zeros that end the fraction of [from, len), and a bare point.
void TrimFraction(Writer& w, int from) {
    int point = -1;
    for (int i = from; i < w.len; i++) {
        if (w.out[i] == '.') point = i;
    }
    if (point < 0) return;
    int end = w.len;
    while (end > point + 1 && w.out[end - 1] == '0') end--;
    if (end == point + 1) end = point;
    w.len = end;
}

void PutGeneral(Writer& w, uint64_t bits, int precision, bool alt, bool upper) {
    int p = precision < 0 ? 6 : precision ? precision : 1;
    Decimal x(bits, 330 + p);
    const char* digits;
    int exponent = Scientific(x, p - 1, &digits);
    if (exponent < p && exponent >= -4) {
        PutFixed(w, bits, p - 1 - exponent, alt);
        if (!alt) TrimFraction(w, 0);
        return;
    }
    int mantissaEnd = w.len;
    PutScientific(w, digits, p - 1, exponent, alt, upper);
    if (alt) return;
    // Trim the mantissa's zeros: write it again without them.
    char tail[8];
    int at = mantissaEnd;
    while (w.out[at] != 'e' && w.out[at] != 'E') at++;
    int tailLen = w.len - at;
    memcpy(tail, w.out + at, (size_t)tailLen);
    w.len = at;
    TrimFraction(w, mantissaEnd);
    w.Put(tail, tailLen);
}

void PutHex(Writer& w, uint64_t bits, int precision, bool alt, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int field = (int)(bits >> 52 & 0x7ff);
    uint64_t fraction = bits & (kHidden - 1);
    int lead = field ? 1 : 0;
    int exponent = fraction || field ? (field ? field - 1023 : -1022) : 0;
    int digits = 13;
    if (precision >= 0 && precision < 13) {
        int shift = 4 * (13 - precision);
        uint64_t rest = fraction & ((1ull << shift) - 1), half = 1ull << (shift - 1);
        fraction >>= shift;
        if (rest > half || (rest == half && ((precision ? fraction : lead) & 1))) fraction++;
        if (precision == 0 ? fraction : fraction >> (4 * precision)) {
            lead++;
            fraction = 0;
        }
        digits = precision;
    } else if (precision < 0) {
        while (digits && !(fraction & 15)) fraction >>= 4, digits--;
    }
    w.Put('0');
    w.Put(upper ? 'X' : 'x');
    w.Put(set[lead]);
    if (digits || precision > 0 || alt) w.Put('.');
    for (int i = digits - 1; i >= 0; i--) w.Put(set[fraction >> (4 * i) & 15]);
    for (int i = digits; i < precision; i++) w.Put('0');
    w.Put(upper ? 'P' : 'p');
    w.Put(exponent < 0 ? '-' : '+');
    char e[8];
    int n = 0;
    unsigned u = exponent < 0 ? (unsigned)-exponent : (unsigned)exponent;
    do e[n++] = (char)('0' + u % 10), u /= 10;
    while (u);
    while (n) w.Put(e[--n]);
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
int Lower(char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    int l = Lower(c);
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

bool StartsWithWord(const char* p, const char* word) {
    for (; *word; p++, word++) {
        if (Lower(*p) != *word) return false;
    }
    return true;
}

// mantissa * 2^exponent, rounded to even (sticky: non-zero bits below).
double Assemble(uint64_t mantissa, int exponent, bool sticky, bool negative) {
    uint64_t sign = negative ? 1ull << 63 : 0;
    if (!mantissa) return FromBits(sign);
    while (!(mantissa >> 63)) mantissa <<= 1, exponent--;
    int shift = 11;
    if (exponent + shift < -1074) shift = -1074 - exponent;
    if (shift > 64) return FromBits(sign);
    uint64_t q = shift == 64 ? 0 : mantissa >> shift;
    uint64_t rest = shift == 64 ? mantissa : mantissa << (64 - shift);  // the dropped bits, at the top
    uint64_t half = 1ull << 63;
    if (rest > half || (rest == half && (sticky || (q & 1)))) q++;
    exponent += shift;
    if (q >> 53) q >>= 1, exponent++;
    if (q >= kHidden && exponent + 1075 >= 0x7ff) return FromBits(sign | 0x7ffull << 52);
    if (q < kHidden) return FromBits(sign | q);
    return FromBits(sign | (uint64_t)(exponent + 1075) << 52 | (q - kHidden));
}


// A signed exponent after `letter`, added to `exponent`; p past it, or
// unchanged when no digit follows (the letter then ends the number).
const char* ReadExponent(const char* p, char letter, int& exponent) {
    if (Lower(*p) != letter) return p;
    const char* q = p + 1;
    bool minus = *q == '-';
    if (*q == '+' || *q == '-') q++;
    if (*q < '0' || *q > '9') return p;
    int e = 0;
    for (; *q >= '0' && *q <= '9'; q++) e = e > 100000 ? e : e * 10 + (*q - '0');
    exponent += minus ? -e : e;
    return q;
}

double ParseHex(const char* p, const char** end, bool negative) {
    uint64_t mantissa = 0;
    int exponent = 0;
    bool sticky = false, point = false;
    for (;; p++) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        int v = HexValue(*p);
        if (v < 0) break;
        if (mantissa >> 60) {
            sticky |= v != 0;
            if (!point) exponent += 4;
        } else {
            mantissa = mantissa << 4 | (uint64_t)v;
            if (point) exponent -= 4;
        }
    }
    p = ReadExponent(p, 'p', exponent);
    *end = p;
    return Assemble(mantissa, exponent, sticky, negative);
}

constexpr int kMaxDigits = 800;  // beyond: exactness needs only whether more follow

double ParseDecimal(const char* p, const char** end, const char* text, bool negative) {
    char digits[kMaxDigits + 1];
    int count = 0, exponent = 0;
    bool any = false, point = false, sticky = false;
    for (;; p++) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9') break;
        any = true;
        if (!count && *p == '0') {
            if (point) exponent--;
        } else if (count < kMaxDigits) {
            digits[count++] = *p;
            if (point) exponent--;
        } else {
            sticky |= *p != '0';
            if (!point) exponent++;
        }
    }
    if (!any) {
        *end = text;
        return 0;
    }
    p = ReadExponent(p, 'e', exponent);
    *end = p;
    uint64_t sign = negative ? 1ull << 63 : 0;
    if (sticky) digits[count++] = '1', exponent--;
    if (!count || count + exponent < -326) return FromBits(sign);
    if (count + exponent > 310) return FromBits(sign | 0x7ffull << 52);
    Big num, den;
    num.Set(0);
    for (int i = 0; i < count; i++) num.MulAdd(10, (uint32_t)(digits[i] - '0'));
    den.Set(1);
    for (int i = 0; i < (exponent < 0 ? -exponent : exponent); i++) (exponent < 0 ? den : num).MulAdd(10, 0);
    // q = num / (den * 2^k) in [2^52, 2^53), or smaller at the least exponent.
    int k = num.BitLength() - den.BitLength() - 53;
    for (;;) {
        int kk = k < -1074 ? -1074 : k;
        Big a = num, b = den;
        if (kk >= 0) b.ShiftLeft(kk);
        else a.ShiftLeft(-kk);
        uint64_t q = 0;
        for (int i = 54; i >= 0; i--) {
            Big t = b;
            t.ShiftLeft(i);
            if (Compare(a, t) >= 0) {
                Subtract(a, t);
                q |= 1ull << i;
            }
        }
        if (q >> 53) {
            k++;
            continue;
        }
        a.ShiftLeft(1);
        int c = Compare(a, b);
        if (c > 0 || (c == 0 && (q & 1))) q++;
        if (q >> 53) q >>= 1, kk++;
        if (q >= kHidden && kk > 971) return FromBits(sign | 0x7ffull << 52);
        if (q < kHidden) return FromBits(sign | q);
        return FromBits(sign | (uint64_t)(kk + 1075) << 52 | (q - kHidden));
    }
}

} // namespace

int FloatText(char* out, double value, char conversion, int precision, bool alt) {
    Writer w{out};
    uint64_t bits = Bits(value) & ~(1ull << 63);
    bool upper = conversion >= 'A' && conversion <= 'Z';
    if (precision > kMaxFloatPrecision) precision = kMaxFloatPrecision;
    if (bits >> 52 == 0x7ff) {
        w.Put(bits & (kHidden - 1) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"), 3);
    } else {
        switch (Lower(conversion)) {
        case 'f':
            PutFixed(w, bits, precision < 0 ? 6 : precision, alt);
            break;
        case 'e': {
            int p = precision < 0 ? 6 : precision;
            Decimal x(bits, 330 + p);
            const char* digits;
            int exponent = Scientific(x, p, &digits);
            PutScientific(w, digits, p, exponent, alt, upper);
            break;
        }
        case 'g':
            PutGeneral(w, bits, precision, alt, upper);
            break;
        default:
            PutHex(w, bits, precision, alt, upper);
            break;
        }
    }
    out[w.len] = 0;
    return w.len;
}

double ParseDouble(const char* text, const char** end) {
    const char* ignored;
    if (!end) end = &ignored;
    const char* p = text;
    while (IsSpace(*p)) p++;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') p++;
    uint64_t sign = negative ? 1ull << 63 : 0;
    if (StartsWithWord(p, "inf")) {
        *end = p + (StartsWithWord(p, "infinity") ? 8 : 3);
        return FromBits(sign | 0x7ffull << 52);
    }
    if (StartsWithWord(p, "nan")) {
        p += 3;
        if (*p == '(') {
            const char* q = p + 1;
            while ((*q >= '0' && *q <= '9') || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_') q++;
            if (*q == ')') p = q + 1;
        }
        *end = p;
        return FromBits(sign | 0x7ff8ull << 48);
    }
    if (p[0] == '0' && Lower(p[1]) == 'x' && (HexValue(p[2]) >= 0 || (p[2] == '.' && HexValue(p[3]) >= 0))) {
        return ParseHex(p + 2, end, negative);
    }
    return ParseDecimal(p, end, text, negative);
}

} // namespace fmt

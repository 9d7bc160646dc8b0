#include "base/format.h"

#include "base/float_text.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

namespace fmt {

namespace {

// Put keeps the last unit free for the terminator and counts only what it stored. With cap 4,
// putting "abcdef" stores "abc" and leaves len at 3.
template <typename C> struct Sink {
    C* buf;
    int cap;
    int len = 0;
    void Put(C c) {
        if (len < cap - 1) {
            buf[len++] = c;
        }
    }
    void Repeat(C c, int n) {
        for (int i = 0; i < n; i++) Put(c);
    }
};

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    // -1 means that no precision was given, which differs from 0: an integer zero prints as "0"
    // with the first and as nothing with the second.
    int precision = -1;
};

enum class Size { Default, Char, Short, Long, LongLong, SizeT, Int64, LongDouble };

// The order is fixed: spaces, prefix, padding zeros, precision zeros, digits, trailing spaces. The
// sign must come before the zeros, so "%+08d" of 42 has total 3 and pad 5 and gives "+0000042".
template <typename C> void PutPadded(Sink<C>& out, const Spec& spec, const char* prefix,
                                     const char* digits, int digitCount, bool numeric) {
    int prefixLen = (int)strlen(prefix);
    int zeros = 0;
    if (numeric && spec.precision > digitCount) {
        zeros = spec.precision - digitCount;
    }
    int total = prefixLen + zeros + digitCount;
    int pad = spec.width > total ? spec.width - total : 0;
    // The zero flag gives way to '-' and to an explicit precision. "%08.3d" of 5 therefore gives
    // five spaces and "005".
    bool zeroPad = numeric && spec.zero && !spec.left && spec.precision < 0;
    if (!spec.left && !zeroPad) out.Repeat(' ', pad);
    for (int i = 0; i < prefixLen; i++) out.Put((C)(unsigned char)prefix[i]);
    if (zeroPad) out.Repeat('0', pad);
    out.Repeat('0', zeros);
    for (int i = 0; i < digitCount; i++) out.Put((C)(unsigned char)digits[i]);
    if (spec.left) out.Repeat(' ', pad);
}

template <typename C> void PutInteger(Sink<C>& out, Spec spec, uint64_t magnitude, bool negative,
                                      int base, bool upper, bool isSigned) {
    char digits[72];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char tmp[72];
    // Digits come out lowest first and are reversed afterwards. Base 8 needs the most room, 22
    // digits for 64 bits, which fits both arrays.
    while (magnitude) {
        tmp[n++] = set[magnitude % (unsigned)base];
        magnitude /= (unsigned)base;
    }
    for (int i = 0; i < n; i++) digits[i] = tmp[n - 1 - i];
    // A zero magnitude leaves the loop without digits, so its "0" is added here unless the
    // precision is 0.
    if (n == 0 && spec.precision != 0) {
        digits[n++] = '0';
    }
    const char* prefix = "";
    if (isSigned) {
        prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    } else if (spec.alt && base == 16 && n && !(n == 1 && digits[0] == '0')) {
        prefix = upper ? "0X" : "0x";
    } else if (spec.alt && base == 8 && (n == 0 || digits[0] != '0')) {
        // "%#o" of 8 gives "010". A zero that already shows "0" gets no second one, but with
        // precision 0 it has no digits and this prefix prints the "0".
        prefix = "0";
    }
    PutPadded(out, spec, prefix, digits, n, true);
}

template <typename C> void PutFloat(Sink<C>& out, const Spec& spec, char conv, double value) {
    char text[kFloatTextSize];
    int n = FloatText(text, value, conv, spec.precision, spec.alt);
    const char* prefix = signbit(value) ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    int prefixLen = (int)strlen(prefix);
    int width = spec.width > 400 ? 0 : spec.width;
    int pad = width > prefixLen + n ? width - prefixLen - n : 0;
    bool finite = text[0] >= '0' && text[0] <= '9';
    bool zeroPad = spec.zero && !spec.left && finite;
    if (!spec.left && !zeroPad) out.Repeat(' ', pad);
    for (int i = 0; i < prefixLen; i++) out.Put((C)prefix[i]);
    if (zeroPad) out.Repeat('0', pad);
    for (int i = 0; i < n; i++) out.Put((C)text[i]);
    if (spec.left) out.Repeat(' ', pad);
}

// Text argument of the other width, or of the same width.
template <typename C, typename A> void PutText(Sink<C>& out, const Spec& spec, const A* s) {
    // Built from units of type A so that the loops below treat it like any other argument.
    // Precision and width apply to it too: "%.3s" of null gives "(nu".
    static const A kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    if (!s) s = kNull;
    int n = 0;
    while (s[n] && (spec.precision < 0 || n < spec.precision)) n++;
    int pad = spec.width > n ? spec.width - n : 0;
    if (!spec.left) out.Repeat(' ', pad);
    for (int i = 0; i < n; i++) {
        // Going through an unsigned type prevents sign extension: a char holding 0xE9 must become
        // 233, not a huge value that would turn into '?' or a wrong wide unit.
        uint32_t u = sizeof(A) == 1 ? (unsigned char)s[i] : (uint16_t)s[i];
        if (sizeof(C) == 1 && u > 255) u = '?';
        out.Put((C)u);
    }
    if (spec.left) out.Repeat(' ', pad);
}

template <typename C> int FormatImpl(C* buffer, int capacity, const C* p, va_list args) {
    Sink<C> out{buffer, capacity};
    const bool wideFormat = sizeof(C) == 2;
    // A null format is treated as an empty one and yields just the terminator.
    while (p && *p) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        // Kept so that an unknown conversion can be copied out from its '%'.
        const C* start = p++;
        Spec spec;
        for (;; p++) {
            if (*p == '-') spec.left = true;
            else if (*p == '+') spec.plus = true;
            else if (*p == ' ') spec.space = true;
            else if (*p == '#') spec.alt = true;
            else if (*p == '0') spec.zero = true;
            else break;
        }
        if (*p == '*') {
            spec.width = va_arg(args, int);
            // A negative width argument means left alignment: -6 acts like "-6" written in the
            // format.
            if (spec.width < 0) spec.left = true, spec.width = -spec.width;
            p++;
        } else {
            while (*p >= '0' && *p <= '9') spec.width = spec.width * 10 + (*p++ - '0');
        }
        if (*p == '.') {
            p++;
            spec.precision = 0;
            if (*p == '*') {
                // A negative value here acts as if no precision had been given, because the later
                // tests take values below 0 as absent.
                spec.precision = va_arg(args, int);
                p++;
            } else {
                while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
            }
        }
        Size size = Size::Default;
        bool narrowText = false, wideText = false;
        if (*p == 'h') {
            p++;
            // One modifier sets both meanings, since the conversion letter is not known yet:
            // integers look at size, text and characters at narrowText.
            size = Size::Short, narrowText = true;
            if (*p == 'h') p++, size = Size::Char;
        } else if (*p == 'l') {
            p++;
            size = Size::Long, wideText = true;
            if (*p == 'l') p++, size = Size::LongLong;
        } else if (*p == 'w') {
            p++, wideText = true;
        } else if (*p == 'L') {
            p++, size = Size::LongDouble;
        } else if (*p == 'z' || *p == 't') {
            p++, size = Size::SizeT;
        } else if (*p == 'j') {
            p++, size = Size::Int64;
        } else if (*p == 'I') {
            // The digits are tested in order, so a format ending after 'I' is not read past its
            // terminator.
            if (p[1] == '6' && p[2] == '4') p += 3, size = Size::Int64;
            else if (p[1] == '3' && p[2] == '2') p += 3, size = Size::Default;
            else p++, size = Size::SizeT;
        }
        C conv = *p;
        // The format ended inside a conversion: the unfinished part is dropped and the text before
        // it is kept.
        if (!conv) break;
        p++;
        switch (conv) {
        case 'd':
        case 'i': {
            int64_t v;
            // Types smaller than int arrive promoted to int, so they are read as int and then cut:
            // "%hhd" of 300 prints 44.
            switch (size) {
            case Size::Char: v = (signed char)va_arg(args, int); break;
            case Size::Short: v = (short)va_arg(args, int); break;
            case Size::Long: v = va_arg(args, long); break;
            case Size::LongLong: v = va_arg(args, long long); break;
            case Size::SizeT: v = (int64_t)va_arg(args, ptrdiff_t); break;
            case Size::Int64: v = va_arg(args, int64_t); break;
            default: v = va_arg(args, int); break;
            }
            // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude
            // of 2^63 has no signed form.
            uint64_t m = v < 0 ? (uint64_t)0 - (uint64_t)v : (uint64_t)v;
            PutInteger(out, spec, m, v < 0, 10, false, true);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            uint64_t v;
            switch (size) {
            case Size::Char: v = (unsigned char)va_arg(args, unsigned); break;
            case Size::Short: v = (unsigned short)va_arg(args, unsigned); break;
            case Size::Long: v = va_arg(args, unsigned long); break;
            case Size::LongLong: v = va_arg(args, unsigned long long); break;
            case Size::SizeT: v = va_arg(args, size_t); break;
            case Size::Int64: v = va_arg(args, uint64_t); break;
            default: v = va_arg(args, unsigned); break;
            }
            int base = conv == 'o' ? 8 : conv == 'u' ? 10 : 16;
            PutInteger(out, spec, v, false, base, conv == 'X', false);
            break;
        }
        case 'p': {
            Spec ps = spec;
            // Two digits per byte give a fixed length, so with 8-byte pointers 0x1234 prints as
            // "0000000000001234".
            ps.precision = (int)sizeof(void*) * 2;
            PutInteger(out, ps, (uint64_t)(uintptr_t)va_arg(args, void*), false, 16, true, false);
            break;
        }
        case 'c':
        case 'C': {
            int v = va_arg(args, int);
            bool wide = conv == 'C' ? !wideFormat : (wideFormat ? !narrowText : wideText);
            C one[2] = {(C)(wide ? (uint16_t)v : (unsigned char)v), 0};
            // Must happen before PutText, which would see only the low byte left by the cast
            // above.
            if (sizeof(C) == 1 && wide && (uint16_t)v > 255) one[0] = '?';
            Spec cs = spec;
            // A precision does not apply to characters; without this "%.0c" would print nothing.
            cs.precision = -1;
            // PutText would take the zero as the end of its text, so the padding is worked out
            // here for one unit.
            if (one[0] == 0) {
                // A NUL character is still output.
                if (!cs.left) out.Repeat(' ', cs.width > 1 ? cs.width - 1 : 0);
                out.Put(0);
                if (cs.left) out.Repeat(' ', cs.width > 1 ? cs.width - 1 : 0);
            } else {
                PutText(out, cs, one);
            }
            break;
        }
        case 's':
        case 'S': {
            bool wide = conv == 'S' ? !wideFormat : (wideFormat ? !narrowText : wideText);
            if (wide) PutText(out, spec, va_arg(args, const wchar16*));
            else PutText(out, spec, va_arg(args, const char*));
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            // A long double has to be taken from the list as such, even though it is then
            // narrowed, or later arguments would be misread.
            double v = size == Size::LongDouble ? (double)va_arg(args, long double)
                                                : va_arg(args, double);
            PutFloat(out, spec, (char)conv, v);
            break;
        }
        // The pointer is still taken from the list so that the next conversion gets its own
        // argument.
        case 'n':
            (void)va_arg(args, int*); // never written: %n is a classic exploit vector
            break;
        case '%':
            out.Put('%');
            break;
        default:
            // Unknown conversion: print it as it stands.
            for (const C* q = start; q < p; q++) out.Put(*q);
            break;
        }
    }
    // Put leaves at least one unit free, so this index is inside the buffer for every capacity
    // from 1 up.
    buffer[out.len] = 0;
    return out.len;
}

} // namespace

int FormatV(char* buffer, int capacity, const char* format, va_list args) {
    return FormatImpl(buffer, capacity, format, args);
}

int FormatV(wchar16* buffer, int capacity, const wchar16* format, va_list args) {
    return FormatImpl(buffer, capacity, format, args);
}

} // namespace fmt

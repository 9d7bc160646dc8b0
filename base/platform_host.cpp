// Linux implementation of the platform seam. Code pages 1252 (also the ANSI
// code page), 65001, and the refusals of 1200/1201 behave as Win32 does,
// including the error codes, best-fit mapping and WC_COMPOSITECHECK, so the
// core's retry and failure paths run the same way on both trees. The invariant
// case-insensitive compare follows the system's string sort for Latin text
// (symbols, digits, letters, accents last); other scripts compare by code.

#include "base/platform.h"

#include "base/cp1252_tables_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace platform {

namespace {

// One slot per thread, like the Win32 last error. Conversions that succeed leave it alone, so its
// value means something only after a call has returned 0.
thread_local unsigned gLastError;

// Bytes 0x80-0x9F of Windows-1252; the rest of the page is Latin-1.
const uint16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Returns 0, the failure result of both conversions, so each refusal is a single return statement.
int Fail(unsigned error) {
    gLastError = error;
    return 0;
}

// Runs first in both conversions, so the later tests compare with real page numbers only.
int ResolveCodePage(int codePage) {
    if (codePage == 0 || codePage == 3) { // CP_ACP, CP_THREAD_ACP
        return kCpWindows1252;
    }
    return codePage;
}

// Cannot fail: 0x80 gives U+20AC through the table, 0xE9 stays U+00E9, and 0x81 maps to the
// control code of the same value.
int Decode1252Byte(unsigned char c) {
    return (c >= 0x80 && c < 0xA0) ? k1252High[c - 0x80] : c;
}

// The byte for cp, exact or (when allowed) best fit; -1 when there is none.
int Encode1252(uint32_t cp, bool bestFit) {
    // Codes 0x80-0x9F are left out here because those bytes mean other characters; U+0081 is still
    // found by the table scan below.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return (int)cp;
    }
    // The index is the distance from byte 0x80, so U+20AC at index 0 encodes as 0x80.
    for (int i = 0; i < 32; i++) {
        if (k1252High[i] == cp) {
            return 0x80 + i;
        }
    }
    // Binary search: kBestFit1252 must stay sorted by its first column. With bestFit false the
    // loop body never runs.
    for (int lo = 0, hi = kBestFit1252Count - 1; bestFit && lo <= hi;) {
        int mid = (lo + hi) / 2;
        if (kBestFit1252[mid][0] == cp) return kBestFit1252[mid][1];
        if (kBestFit1252[mid][0] < cp) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

// The precomposed character of base + combining mark, or 0.
uint32_t Compose1252(uint32_t base, uint32_t mark) {
    // Base and mark form one number, 'e' with U+0301 giving 0x00650301. The search therefore needs
    // kCompose1252 sorted by base, then by mark.
    uint32_t key = (base << 16) | mark;
    for (int lo = 0, hi = kCompose1252Count - 1; lo <= hi;) {
        int mid = (lo + hi) / 2;
        uint32_t k = ((uint32_t)kCompose1252[mid][0] << 16) | kCompose1252[mid][1];
        if (k == key) return kCompose1252[mid][2];
        if (k < key) lo = mid + 1;
        else hi = mid - 1;
    }
    return 0;
}

// Decodes one UTF-8 sequence at s[i]; an ill-formed one yields -1 and consumes
// its maximal valid prefix (at least one byte), as Windows does since Vista.
int32_t DecodeUtf8(const unsigned char* s, int len, int& i) {
    // The caller guarantees i < len. The lead byte is consumed before any check, so a decoding
    // loop moves on even over bad input.
    unsigned char c = s[i++];
    if (c < 0x80) {
        return c;
    }
    int need;
    uint32_t cp;
    // These bounds apply to the first continuation byte only. Narrowing them rejects overlong
    // forms after E0 and F0, surrogates after ED and values above U+10FFFF after F4.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2, cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F; // no encoded surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3, cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        // Continuation bytes, C0, C1 and F5-FF cannot start a sequence; just that one byte is
        // consumed.
        return -1;
    }
    for (int k = 0; k < need; k++) {
        // The offending byte is not consumed and starts the next sequence: E2 41 yields one error
        // and then 'A'.
        if (i >= len || s[i] < lo || s[i] > hi) {
            return -1;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        cp = (cp << 6) | (s[i++] & 0x3F);
        lo = 0x80, hi = 0xBF;
    }
    return (int32_t)cp;
}

} // namespace

int MultiByteToWide(int codePage, unsigned flags, const char* src, int srcLen, wchar16* dst,
                    int dstCount) {
    codePage = ResolveCodePage(codePage);
    // -1 is the only negative length accepted, and a null dst is allowed only when asking for the
    // size.
    if (!src || srcLen == 0 || srcLen < -1 || dstCount < 0 || (dstCount > 0 && !dst)) {
        return Fail(kErrorInvalidParameter);
    }
    if (codePage == kCpUtf8) {
        if (flags & ~kMbErrInvalidChars) {
            return Fail(kErrorInvalidFlags);
        }
    } else if (codePage == kCpWindows1252) {
        // The low four flag bits are accepted. The error flag changes nothing for this page, since
        // every byte decodes.
        if (flags & ~0xFu) {
            return Fail(kErrorInvalidFlags);
        }
    } else {
        // UTF-7 is refused here too, in the same way as the UTF-16 pages.
        return Fail(kErrorInvalidParameter);
    }
    int len = srcLen;
    // The terminator is counted and converted like any other character, so "ab" with -1 returns 3.
    // With an explicit length no terminator is added.
    if (len == -1) {
        len = 0;
        while (src[len]) len++;
        len++;
    }
    const unsigned char* s = (const unsigned char*)src;
    int out = 0;
    // Counts units even when they no longer fit. One loop thus serves both the size query and the
    // conversion, and out ends as the full size needed.
    auto put = [&](uint32_t unit) {
        if (dstCount > 0 && out < dstCount) {
            dst[out] = (wchar16)unit;
        }
        out++;
    };
    for (int i = 0; i < len;) {
        if (codePage == kCpWindows1252) {
            put((uint32_t)Decode1252Byte(s[i++]));
            continue;
        }
        int32_t cp = DecodeUtf8(s, len, i);
        if (cp < 0) {
            if (flags & kMbErrInvalidChars) {
                return Fail(kErrorNoUnicodeTranslation);
            }
            cp = 0xFFFD;
        }
        // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives D83D and DE00.
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put((uint32_t)cp);
        }
    }
    // Checked after the loop, so malformed input is reported ahead of a short buffer. By now dst
    // already holds the part that fitted.
    if (dstCount > 0 && out > dstCount) {
        return Fail(kErrorInsufficientBuffer);
    }
    return out;
}

int WideToMultiByte(int codePage, unsigned flags, const wchar16* src, int srcCount, char* dst,
                    int dstLen, const char* defaultChar, bool* usedDefault) {
    codePage = ResolveCodePage(codePage);
    if (!src || srcCount == 0 || srcCount < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
        return Fail(kErrorInvalidParameter);
    }
    if (codePage == kCpUtf8) {
        if (flags & ~kWcErrInvalidChars) {
            return Fail(kErrorInvalidFlags);
        }
        // UTF-8 can write every character, so a default character is refused rather than ignored.
        if (defaultChar || usedDefault) {
            return Fail(kErrorInvalidParameter);
        }
    } else if (codePage == kCpWindows1252) {
        // 0x10, 0x20 and 0x40 are accepted without effect; kWcErrInvalidChars is refused because
        // it belongs to UTF-8.
        if (flags & ~(kWcCompositeCheck | kWcNoBestFitChars | 0x10u | 0x20u | 0x40u)) {
            return Fail(kErrorInvalidFlags);
        }
    } else {
        return Fail(kErrorInvalidParameter);
    }
    int count = srcCount;
    if (count == -1) {
        count = 0;
        while (src[count]) count++;
        count++;
    }
    // Only the first byte of defaultChar counts; null or an empty string means '?'.
    char fallback = (defaultChar && *defaultChar) ? *defaultChar : '?';
    bool used = false;
    int out = 0;
    auto put = [&](unsigned char b) {
        if (dstLen > 0 && out < dstLen) {
            dst[out] = (char)b;
        }
        out++;
    };
    for (int i = 0; i < count; i++) {
        uint32_t u = (uint16_t)src[i];
        bool lone = false;
        // A valid pair becomes one code point and ++i consumes its low half. A high surrogate at
        // the very end of the counted text is lone.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && (uint16_t)src[i + 1] >= 0xDC00 &&
            (uint16_t)src[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + ((uint16_t)src[++i] - 0xDC00);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            lone = true;
        }
        if (codePage == kCpWindows1252) {
            bool bestFit = !(flags & kWcNoBestFitChars);
            if ((flags & kWcCompositeCheck) && i + 1 < count) {
                // A pair composes when the code page can write the result.
                uint32_t composed = Compose1252(u, (uint16_t)src[i + 1]);
                int b = composed ? Encode1252(composed, bestFit) : -1;
                if (b >= 0) {
                    // One byte stands for both units, so the extra i++ skips the mark.
                    put((unsigned char)b);
                    i++;
                    continue;
                }
            }
            // A lone surrogate goes straight to the fallback. A full pair without a byte costs one
            // fallback character, not two, as both halves are already consumed.
            int b = lone ? -1 : Encode1252(u, bestFit);
            if (b < 0) {
                // A best-fit replacement does not count as using the default. The flag is also
                // worked out during a size query.
                used = true;
                b = (unsigned char)fallback;
            }
            put((unsigned char)b);
            continue;
        }
        // Without the error flag a lone surrogate is written as U+FFFD, three bytes in UTF-8.
        if (lone) {
            if (flags & kWcErrInvalidChars) {
                return Fail(kErrorNoUnicodeTranslation);
            }
            u = 0xFFFD;
        }
        // Picks the shortest form: U+20AC lies below 0x10000 and becomes E2 82 AC.
        if (u < 0x80) {
            put((unsigned char)u);
        } else if (u < 0x800) {
            put((unsigned char)(0xC0 | (u >> 6)));
            put((unsigned char)(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            put((unsigned char)(0xE0 | (u >> 12)));
            put((unsigned char)(0x80 | ((u >> 6) & 0x3F)));
            put((unsigned char)(0x80 | (u & 0x3F)));
        } else {
            put((unsigned char)(0xF0 | (u >> 18)));
            put((unsigned char)(0x80 | ((u >> 12) & 0x3F)));
            put((unsigned char)(0x80 | ((u >> 6) & 0x3F)));
            put((unsigned char)(0x80 | (u & 0x3F)));
        }
    }
    if (dstLen > 0 && out > dstLen) {
        return Fail(kErrorInsufficientBuffer);
    }
    // Reached only on success; a failed call leaves the caller's variable untouched.
    if (usedDefault) {
        *usedDefault = used;
    }
    return out;
}

int AnsiCodePage() {
    return kCpWindows1252;
}

unsigned LastError() {
    return gLastError;
}

void SetLastError(unsigned code) {
    gLastError = code;
}

namespace {

// Lower case lies 32 above upper case in both ranges, so 0xE9 becomes 0xC9. 0xF7 is the division
// sign, and 0xFF has its capital outside Latin-1 at U+0178.
uint32_t FoldUpper(uint32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return c - 32;
    }
    return c == 0xFF ? 0x178 : c;
}

bool IsCombining(uint32_t c) {
    return c >= 0x300 && c < 0x370;
}

// The order of the invariant string sort, approximated: symbols, then digits,
// then letters by their base letter (accents decide only between otherwise
// equal texts, unaccented first; a combining mark counts as the accent of the
// character before it), then everything else by code. Case is ignored.
struct Collator {
    // Borrowed text, which must outlive the collator. The end is set by n, not by a NUL.
    const wchar16* s;
    int n;
    int i = 0;
    uint32_t pending = 0; // second letter of an expansion such as "AE"

    // Searches linearly because the table is sorted by base and mark, not by the composed
    // character. It repeats until the base no longer decomposes, so no table entry may lead back
    // to itself.
    static void Decompose(uint32_t& c, uint32_t& accent) {
        for (bool found = true; found;) {
            found = false;
            for (int k = 0; k < kCompose1252Count; k++) {
                if (kCompose1252[k][2] == c) {
                    c = kCompose1252[k][0];
                    // Marks are below 0x400, so each takes ten bits. Separate marks are added the
                    // same way in Next, which makes a letter with one built-in accent equal to the
                    // letter followed by that mark.
                    accent = accent * 0x400 + kCompose1252[k][1];
                    found = true;
                    break;
                }
            }
        }
    }

    // Delivers one sort element per call and returns false at the end, leaving the outputs unset.
    bool Next(uint32_t& primary, uint32_t& secondary) {
        if (pending) {
            primary = pending, secondary = 0, pending = 0;
            return true;
        }
        if (i >= n) return false;
        uint32_t c = (uint16_t)s[i++], accent = 0;
        Decompose(c, accent);
        while (i < n && IsCombining((uint16_t)s[i])) accent = accent * 0x400 + (uint16_t)s[i++];
        // Folding follows decomposition so that it works on the bare base letter.
        c = FoldUpper(c);
        secondary = accent;
        // The steps of 0x10000 exceed any UTF-16 unit, so the classes cannot overlap: '_' is
        // 0x1005F, '1' is 0x20031 and 'a' is 0x30041.
        const uint32_t kSymbol = 0x10000, kDigit = 0x20000, kLetter = 0x30000, kOther = 0x40000;
        if (c == 0xC6 || c == 0x152 || c == 0xDF) { // Æ Œ ß expand
            // The first letter is returned now and the second by the next call, so U+00DF compares
            // equal to "ss".
            primary = kLetter + (c == 0xC6 ? 'A' : c == 0x152 ? 'O' : 'S');
            pending = kLetter + (c == 0xDF ? 'S' : 'E');
        } else if (c >= 'A' && c <= 'Z') {
            primary = kLetter + c;
        } else if (c >= 0xC0 && c <= 0x24F && c != 0xD7) {
            // The extra 0x100 places these after 'Z', which is 0x3005A.
            primary = kLetter + 0x100 + c; // letters without a decomposition
        } else if (c >= '0' && c <= '9') {
            primary = kDigit + c;
        } else if (c < 0xC0) {
            primary = kSymbol + c;
        } else {
            primary = kOther + c;
        }
        return true;
    }
};

// Walks both texts element by element and decides at the first difference, by base character or,
// with accents set, by accent alone. The accent pass makes sense only after the base pass found
// them equal.
int CompareLevel(const wchar16* a, int aCount, const wchar16* b, int bCount, bool accents) {
    Collator x{a, aCount}, y{b, bCount};
    for (;;) {
        uint32_t px, sx, py, sy;
        bool hx = x.Next(px, sx), hy = y.Next(py, sy);
        if (!hx || !hy) return hx ? 1 : hy ? -1 : 0;
        uint32_t vx = accents ? sx : px, vy = accents ? sy : py;
        if (vx != vy) return vx < vy ? -1 : 1;
    }
}

} // namespace

int CompareInvariantIgnoreCase(const wchar16* a, int aCount, const wchar16* b, int bCount) {
    static const wchar16 kEmpty[1] = {0};
    // A null text counts as empty whatever its count says.
    if (!a) a = kEmpty, aCount = 0;
    if (!b) b = kEmpty, bCount = 0;
    if (aCount < 0) for (aCount = 0; a[aCount]; aCount++) {}
    if (bCount < 0) for (bCount = 0; b[bCount]; bCount++) {}
    // Accents are looked at only when all base characters match, so a later base letter outweighs
    // an earlier accent.
    int r = CompareLevel(a, aCount, b, bCount, false);
    return r ? r : CompareLevel(a, aCount, b, bCount, true);
}

void ShowFatalMessage(const wchar16* text, const wchar16* caption) {
    // UTF-8 on stderr, in pieces that never split a surrogate pair.
    auto print = [](const wchar16* s) {
        // UTF-8 needs at most three bytes per UTF-16 unit, so 256 units always fit.
        char buf[4 * 256 + 1];
        for (int start = 0, count = 0; s && s[start]; start += count) {
            for (count = 0; count < 256 && s[start + count]; count++) {}
            // A high surrogate at the end of a full piece waits for the next one. The piece still
            // holds 255 units, so the loop advances.
            if (count == 256 && (uint16_t)s[start + count - 1] >= 0xD800 &&
                (uint16_t)s[start + count - 1] <= 0xDBFF) {
                count--;
            }
            // The explicit count means no terminator is written, hence fwrite with n. Flags of 0
            // let damaged text print with U+FFFD instead of failing.
            int n = WideToMultiByte(kCpUtf8, 0, s + start, count, buf, sizeof(buf) - 1, nullptr,
                                    nullptr);
            fwrite(buf, 1, n > 0 ? (size_t)n : 0, stderr);
        }
    };
    print(caption);
    fputs(": ", stderr);
    print(text);
    fputs("\n", stderr);
}

// _exit skips atexit handlers, static destructors and stdio's own flushing, so both streams are
// flushed first or buffered output would be lost.
void ExitProcess(int code) {
    fflush(stdout);
    fflush(stderr);
    _exit(code);
}

} // namespace platform

// The platform seam's conversion and comparison calls. The same table runs on
// the host (our implementation) and under Wine (the system's), so it pins
// the host down to the system's results, failures included.

#include "base/platform.h"

#include <gtest/gtest.h>
#include <string.h>

using namespace platform;

namespace {

// Refusals that Windows documents (flags and default characters are invalid
// for UTF-8) but that Wine 8 lets through; the host follows Windows.
#ifdef _WIN32
constexpr bool kCheckDocumentedRefusals = false;
#else
// Rows marked documentedRefusal run on the host alone; a Windows build skips them.
constexpr bool kCheckDocumentedRefusals = true;
#endif

} // namespace

TEST(Platform, MultiByteToWideResultsAndFailures) {
    // Results count wide units, not characters: the four-byte UTF-8 sequence gives 2, a surrogate
    // pair. A length of -1 includes the terminator, so "abc" gives 4 instead of 3, while a length
    // of 0 is an error.
    struct Case {
        int codePage;
        unsigned flags;
        const char* src;
        int srcLen;
        // Zero asks for the needed size and passes no buffer. The "abcd" row gives room for 2 of
        // its 4 units and must fail rather than cut the text.
        int dstCount;
        int result;
        unsigned error; // when result is 0
        bool documentedRefusal = false;
    } cases[] = {
        {kCpUtf8, 0, "abc", 3, 0, 3, 0},
        {kCpUtf8, 0, "abc", -1, 0, 4, 0},
        {kCpUtf8, kMbPrecomposed, "abc", 3, 0, 0, kErrorInvalidFlags, true},
        {kCpUtf8, kMbErrInvalidChars, "a\xff", 2, 0, 0, kErrorNoUnicodeTranslation},
        {kCpUtf8, 0, "\xf0\x9f\x98\x80", 4, 0, 2, 0},
        {kCpWindows1252, kMbPrecomposed, "\x80\x81", 2, 0, 2, 0},
        {kCpAcp, kMbPrecomposed, "abc", 3, 0, 3, 0},
        {kCpWindows1252, 0, "abc", 0, 0, 0, kErrorInvalidParameter},
        {kCpWindows1252, 0, "abcd", 4, 2, 0, kErrorInsufficientBuffer},
        {kCpUtf16Le, 0, "ab", 2, 0, 0, kErrorInvalidParameter},
        {kCpUtf16Be, 0, "ab", 2, 0, 0, kErrorInvalidParameter},
    };
    for (const Case& c : cases) {
        if (c.documentedRefusal && !kCheckDocumentedRefusals) {
            continue;
        }
        wchar16 out[16];
        // Clears the error left by an earlier row, which could otherwise pass for this row's.
        SetLastError(0);
        int n = MultiByteToWide(c.codePage, c.flags, c.src, c.srcLen, c.dstCount ? out : nullptr,
                                c.dstCount);
        EXPECT_EQ(n, c.result) << c.codePage << " " << c.src;
        if (c.result == 0) {
            EXPECT_EQ(LastError(), c.error) << c.codePage << " " << c.src;
        }
    }
    wchar16 out[4];
    // 0x80 and 0x9F map to code points outside Latin-1. 0x81 has no character in 1252 and goes
    // through as U+0081 instead of failing, and 0xFF keeps its value.
    ASSERT_EQ(MultiByteToWide(kCpWindows1252, 0, "\x80\x81\x9f\xff", 4, out, 4), 4);
    EXPECT_EQ((uint16_t)out[0], 0x20AC);
    EXPECT_EQ((uint16_t)out[1], 0x0081);
    EXPECT_EQ((uint16_t)out[2], 0x0178);
    EXPECT_EQ((uint16_t)out[3], 0x00FF);
}

TEST(Platform, WideToMultiByteResultsAndFailures) {
    const wchar16 euro[] = {0x20AC, 'x', 0};
    const wchar16 han[] = {0x4E2D, 0};
    struct Case {
        int codePage;
        unsigned flags;
        const wchar16* src;
        const char* defaultChar;
        // The length without the terminator; 0 stands for a failure. In UTF-8 the euro sign takes
        // 3 bytes and x takes 1, hence 4.
        int result;
        unsigned error;
        bool documentedRefusal = false;
    } cases[] = {
        {kCpUtf8, 0, euro, nullptr, 4, 0},
        {kCpUtf8, kWcCompositeCheck, euro, nullptr, 0, kErrorInvalidFlags, true},
        {kCpUtf8, 0, euro, "?", 0, kErrorInvalidParameter, true},
        {kCpWindows1252, kWcCompositeCheck, euro, "?", 2, 0},
        {kCpWindows1252, kWcCompositeCheck | kWcNoBestFitChars, han, "?", 1, 0},
        {kCpUtf16Le, 0, euro, nullptr, 0, kErrorInvalidParameter},
    };
    for (const Case& c : cases) {
        if (c.documentedRefusal && !kCheckDocumentedRefusals) {
            continue;
        }
        SetLastError(0);
        int n = WideToMultiByte(c.codePage, c.flags, c.src, -1, nullptr, 0, c.defaultChar, nullptr);
        // The source length of -1 makes the call count the terminator too, so a row with 4 expects
        // 5. A failure stays at 0.
        EXPECT_EQ(n, c.result == 0 ? 0 : c.result + 1) << c.codePage;
        if (c.result == 0) {
            EXPECT_EQ(LastError(), c.error) << c.codePage;
        }
    }
    char out[8] = {0};
    bool usedDefault = false;
    // The Han character has no place in 1252, so the caller's own default character is stored and
    // the flag reports it.
    ASSERT_EQ(WideToMultiByte(kCpWindows1252, kWcNoBestFitChars, han, 1, out, 8, "#", &usedDefault), 1);
    EXPECT_EQ(out[0], '#');
    EXPECT_TRUE(usedDefault);
    // The flag is still true from the call before, so this also shows that a conversion without
    // replacements sets it back to false.
    ASSERT_EQ(WideToMultiByte(kCpWindows1252, 0, euro, 2, out, 8, nullptr, &usedDefault), 2);
    EXPECT_EQ((unsigned char)out[0], 0x80);
    EXPECT_FALSE(usedDefault);
    // Two characters do not fit into one byte: the result is 0, not a count of what did fit.
    EXPECT_EQ(WideToMultiByte(kCpWindows1252, 0, euro, 2, out, 1, nullptr, nullptr), 0);
    EXPECT_EQ(LastError(), kErrorInsufficientBuffer);
}

TEST(Platform, BestFitAndCompositionOfWindows1252) {
    // With kWcCompositeCheck, e and U+0301 join to the single byte E9; without it the accent
    // becomes the spacing accent B4. A and U+0304 join to a letter that 1252 lacks: best fit makes
    // it a plain A, and kWcNoBestFitChars leaves the A and replaces the accent by the default.
    // U+0080 also takes the default, since byte 0x80 is the euro sign.
    struct Case {
        const wchar16* src;
        unsigned flags;
        const char* bytes;
        bool usedDefault;
    } cases[] = {
        {WSTR("\u0100\u0141\u03b1"), 0, "ALa", false},
        {WSTR("\uff21\u2010\u2212"), kWcCompositeCheck, "A--", false},
        {WSTR("\u0100"), kWcNoBestFitChars, "?", true},
        {WSTR("e\u0301"), kWcCompositeCheck, "\xe9", false},
        {WSTR("e\u0301"), kWcCompositeCheck | kWcNoBestFitChars, "\xe9", false},
        {WSTR("e\u0301"), 0, "e\xb4", false},
        {WSTR("A\u0304"), kWcCompositeCheck, "A", false},
        {WSTR("A\u0304"), kWcCompositeCheck | kWcNoBestFitChars, "A?", true},
        {WSTR("\u00fc\u0301"), kWcCompositeCheck, "u", false},
        {WSTR("x\u0301"), kWcCompositeCheck, "x\xb4", false},
        {WSTR("\u1e00"), 0, "?", true},
        {WSTR("\u0080"), 0, "?", true},
    };
    for (const Case& c : cases) {
        char out[16] = {0};
        bool used = false;
        // The length of -1 brings the terminator into out, which the string comparison below needs
        // and the expected count includes.
        int n = WideToMultiByte(kCpWindows1252, c.flags, c.src, -1, out, sizeof out, "?", &used);
        EXPECT_EQ(n, (int)strlen(c.bytes) + 1) << c.bytes;
        EXPECT_STREQ(out, c.bytes);
        EXPECT_EQ(used, c.usedDefault) << c.bytes;
    }
}

TEST(Platform, InvariantCaseInsensitiveCompare) {
    struct Case {
        const wchar16* a;
        const wchar16* b;
        int result;
    } cases[] = {
        {WSTR("setup"), WSTR("SETUP"), 0},       {WSTR("abc"), WSTR("abd"), -1},
        {WSTR("abc"), WSTR("ab"), 1},            {WSTR(""), WSTR(""), 0},
        {WSTR("\u00e9t\u00e9"), WSTR("\u00c9T\u00c9"), 0}, {WSTR("Zeta"), WSTR("alpha"), 1},
        // The string sort: symbols before digits before letters, accents last.
        {WSTR("a_b"), WSTR("ab"), -1},           {WSTR("a-b"), WSTR("a_b"), -1},
        {WSTR("co-op"), WSTR("coop"), -1},       {WSTR("a b"), WSTR("ab"), -1},
        {WSTR("!"), WSTR("0"), -1},              {WSTR("0"), WSTR("a"), -1},
        {WSTR("10"), WSTR("9"), -1},             {WSTR("~"), WSTR("!"), 1},
        {WSTR("\u00e9"), WSTR("f"), -1},          {WSTR("\u00e9"), WSTR("e"), 1},
        {WSTR("e"), WSTR("\u00c9"), -1},          {WSTR("a\u0301"), WSTR("\u00e1"), 0},
        {WSTR("\u00e6"), WSTR("af"), -1},         {WSTR("a"), WSTR("aa"), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareInvariantIgnoreCase(c.a, -1, c.b, -1), c.result);
    }
    // Explicit lengths end the comparison after two characters, so the differing X and Y do not
    // count.
    EXPECT_EQ(CompareInvariantIgnoreCase(WSTR("abX"), 2, WSTR("ABY"), 2), 0);
}

TEST(Platform, AnsiCodePageConvertsLikeWindows1252) {
    // The tests' prefixes and the host both use 1252 as the ANSI code page.
    EXPECT_EQ(AnsiCodePage(), kCpWindows1252);
}

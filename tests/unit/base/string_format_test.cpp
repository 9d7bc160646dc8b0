/*
 * Checks how String turns values into text and moves text between narrow and wide encodings.
 * Tables pair an input with its exact expected result, and a loop runs each row through the call
 * under test. The number and size tests narrow their wide results through code page 1252 so that
 * one literal serves both forms, which makes them depend on ToNarrow.
 */
#include "base/fr_core.h"

#include <gtest/gtest.h>

TEST(StringFormat, Conversions) {
    const wchar16* wide = WSTR("w\u00e9");
    struct Case {
        String text;
        const char* expected;
    };
    auto f = [](const char* format, ...) {
        String s;
        va_list args;
        va_start(args, format);
        s.FormatV(format, args);
        va_end(args);
        return s;
    };
    // Short length modifiers wrap the value: 70000 - 65536 = 4464 for %hd and 300 - 256 = 44 for
    // %hhu. 2.25 at one decimal gives 2.2 because the exact tie goes to the even digit. A null %s
    // prints (null), an unknown %q is copied through, and each * takes its width or precision from
    // the argument before the value.
    Case cases[] = {
        {f("%s|%5s|%-5s|%.2s", "abc", "ab", "ab", "abc"), "abc|   ab|ab   |ab"},
        {f("%d %i %u %+d % d", -5, 7, 4000000000u, 3, 3), "-5 7 4000000000 +3  3"},
        {f("%X %x %08X %#x %o", 255u, 255u, 0xABCu, 255u, 8u), "FF ff 00000ABC 0xff 10"},
        {f("%I64d %I64X %lld %llu", -9000000000ll, 0x123456789ull, 5ll, 6ull),
         "-9000000000 123456789 5 6"},
        {f("%zu %Iu %hd %hhu", (size_t)42, (size_t)43, 70000, 300), "42 43 4464 44"},
        {f("%.2f %f %e %g", 3.14159, 1.5, 12345.0, 0.0001), "3.14 1.500000 1.234500e+04 0.0001"},
        {f("%5.1f|%-6.2f|%06.2f", 2.25, 1.5, -1.5), "  2.2|1.50  |-01.50"},
        {f("%c%c %5c", 'o', 'k', 'x'), "ok     x"},
        {f("%S|%ls", wide, wide), "w\xe9|w\xe9"},
        {f("%s", (const char*)nullptr), "(null)"},
        {f("100%% %q"), "100% %q"},
        {f("%*d|%-*d|%.*s", 4, 1, 3, 2, 2, "xyz"), "   1|2  |xy"},
        {f("%05d %.3d", -42, 7), "-0042 007"},
    };
    for (Case& c : cases) {
        EXPECT_STREQ(c.text.CStr(), c.expected);
    }
    String w;
    // In a wide format %s takes wide text and %S narrow text, the reverse of the narrow format
    // above; %hs is narrow here.
    w.FormatW(WSTR("%s=%d %S %hs %c"), WSTR("k\u0100"), 12, "n", "h", WSTR('z'));
    EXPECT_TRUE(w.EqualsW(WSTR("k\u0100=12 n h z")));
    w.AppendFormatW(WSTR("|%08X"), 0xBEEFu);
    EXPECT_TRUE(w.EqualsW(WSTR("k\u0100=12 n h z|0000BEEF")));
    String s("x=");
    s.AppendFormat("%d", 5);
    s.Format("%s!", s.CStr()); // may read its own content
    EXPECT_STREQ(s.CStr(), "x=5!");
    String p;
    p.Format("%p", (void*)0x1234);
    // Two digits per pointer byte: 8 characters in a 32-bit build, 16 in a 64-bit one.
    EXPECT_EQ(p.Len(), (int)sizeof(void*) * 2);
    EXPECT_TRUE(p.EndsWith("1234"));
}

TEST(StringFormat, OutputIsBoundedByTheBuffer) {
    String big;
    big.Fill('a', 70000);
    String s;
    s.Format("%s", big.CStr());
    EXPECT_EQ(s.Len(), 65535);
    String w;
    w.FormatW(WSTR("%S"), big.CStr());
    // The limit counts wide units here, so the text holds 131070 bytes.
    EXPECT_EQ(w.WLen(), 65535);
}

TEST(StringFormat, Numbers) {
    struct Case {
        double value;
        // -1 asks for as many decimals as needed, without trailing zeros: 2.125 stays whole, 2.0
        // gives 2, and 1e-9 lies below the digits kept and gives 0.
        int decimals;
        const char* text;
    } cases[] = {{1.5, 2, "1.50"}, {2.0, -1, "2"}, {2.125, -1, "2.125"}, {0.1, -1, "0.1"},
                 {-3.0, 0, "-3"},  {100.0, -1, "100"}, {1e-9, -1, "0"}};
    for (const Case& c : cases) {
        String s;
        s.AppendDouble(c.value, c.decimals);
        EXPECT_STREQ(s.CStr(), c.text) << c.value;
        String w;
        w.AppendDoubleW(c.value, c.decimals);
        String n;
        w.ToNarrow(n, 1252);
        EXPECT_STREQ(n.CStr(), c.text);
    }
}

TEST(StringFormat, FormatSize) {
    struct Case {
        // The unit is picked from the byte count before rounding: 1048575 is still below 1 MB, and
        // 1048575 / 1024 = 1023.999 then rounds to 1024.00 KB.
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {(1ull << 40) - 1, "1024.00 GB"},
        {1ull << 40, "1.00 TB"},
        {5ull << 40, "5.00 TB"},
    };
    for (const Case& c : cases) {
        String s;
        s.FormatSize(c.bytes);
        EXPECT_STREQ(s.CStr(), c.text);
        String w;
        w.FormatSizeW(c.bytes);
        String n;
        w.ToNarrow(n, 1252);
        EXPECT_STREQ(n.CStr(), c.text);
    }
}

TEST(StringConvert, ToWide) {
    struct Case {
        const char* bytes;
        int len;
        // 1200 and 1201 are UTF-16 little and big endian, 65001 is UTF-8; -1 and 0 decode the byte
        // E9 just as 1252 does.
        int codePage;
        bool ok;
        const wchar16* wide;
    } cases[] = {
        {"\x00\x41", 2, 1201, true, WSTR("A")},
        {"\x41\x00", 2, 1200, true, WSTR("A")},
        {"caf\xe9 \x80", 6, 1252, true, WSTR("caf\u00e9 \u20ac")},
        {"caf\xe9", 4, -1, true, WSTR("caf\u00e9")},
        {"caf\xe9", 4, 0, true, WSTR("caf\u00e9")},
        {"caf\xc3\xa9 \xe2\x82\xac", 9, 65001, true, WSTR("caf\u00e9 \u20ac")},
        {"\xf0\x9f\x98\x80", 4, 65001, true, WSTR("\U0001F600")},
        {"bad\xff", 4, 65001, true, WSTR("bad\ufffd")},
        {"x", 1, 12345, false, WSTR("")},
        {"", 0, 65001, true, WSTR("")},
    };
    for (const Case& c : cases) {
        String src;
        src.AssignBytes(c.bytes, c.len);
        String target("old");
        EXPECT_EQ(src.ToWide(target, c.codePage), c.ok) << c.codePage;
        EXPECT_TRUE(target.EqualsW(c.wide)) << c.codePage << " " << c.bytes;
        if (!c.ok) {
            // A refused code page must leave the target empty, not holding its old text.
            EXPECT_FALSE(target.HasBlock());
        }
    }
    // In place, and after the UTF-8 flag refusal the 1252 path still works.
    String self("caf\xc3\xa9");
    EXPECT_TRUE(self.ToWide(self, 65001));
    EXPECT_TRUE(self.EqualsW(WSTR("caf\u00e9")));
    String latin("\xe9");
    EXPECT_TRUE(latin.ToWide(latin, 1252));
    EXPECT_TRUE(latin.EqualsW(WSTR("\u00e9")));
}

TEST(StringConvert, ToNarrow) {
    struct Case {
        const wchar16* wide;
        int codePage;
        bool ok;
        const char* bytes;
        int len;
    } cases[] = {
        {WSTR("caf\u00e9 \u20ac"), 1252, true, "caf\xe9 \x80", 6},
        {WSTR("caf\u00e9"), 65001, true, "caf\xc3\xa9", 5},
        {WSTR("\U0001F600"), 65001, true, "\xf0\x9f\x98\x80", 4},
        {WSTR("A"), 1200, true, "A\0", 2},
        {WSTR("\u4e2d"), 1252, true, "?", 1},
        {WSTR("x"), 12345, false, "", 0},
        {WSTR(""), 1252, true, "", 0},
    };
    for (const Case& c : cases) {
        String src(c.wide);
        String target("old");
        // The ? stands in for a character the code page lacks, such as U+4E2D in 1252.
        EXPECT_EQ(src.ToNarrow(target, c.codePage, "?"), c.ok) << c.codePage;
        EXPECT_EQ(target.Len(), c.len) << c.codePage;
        EXPECT_EQ(memcmp(target.CStr(), c.bytes, (size_t)c.len), 0) << c.codePage;
    }
    String self(WSTR("round trip \u00fc"));
    EXPECT_TRUE(self.ToNarrow(self, -1));
    EXPECT_STREQ(self.CStr(), "round trip \xfc");
    String lone;
    // A high surrogate with no low half is not a character, so UTF-8 gets U+FFFD, the bytes EF BF
    // BD.
    const wchar16 surrogate[] = {'a', (wchar16)0xD800, 0};
    lone.AssignW(surrogate);
    String utf8;
    EXPECT_TRUE(lone.ToNarrow(utf8, 65001));
    EXPECT_STREQ(utf8.CStr(), "a\xef\xbf\xbd");
}

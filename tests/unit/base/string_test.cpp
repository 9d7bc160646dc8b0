/*
 * Exercises a string class whose single block of bytes can be read as 8-bit characters or, through
 * the methods ending in W, as 16-bit units. The tests build a string, edit it in place and compare
 * the returned value with the text left behind, so a wrong count shows up as well as a wrong
 * result. Tables of cases carry the rules for capacity, splicing, parsing and numbering. Strings
 * are local to each test, but the wide upper-case mapping is static, so the test that replaces it
 * must put it back before it ends.
 */
#include "base/fr_core.h"

#include <gtest/gtest.h>

namespace {

// The terminator bytes are zero whenever a block exists: two, and a third
// after an odd length so that a wide read ends inside the block.
void ExpectTerminated(const String& s) {
    if (s.HasBlock()) {
        // Length 5 needs 2 + 1 = 3 zeros and so a capacity of at least 8; length 4 needs 2 zeros
        // and a capacity of at least 6.
        int zeros = 2 + (s.Len() & 1);
        // A failed assertion leaves the helper here, which keeps the loop from reading past a
        // block that is too small.
        ASSERT_GE(s.Capacity(), s.Len() + zeros);
        for (int i = 0; i < zeros; i++) EXPECT_EQ(s.Data()[s.Len() + i], 0);
    }
}

String Wide(const char* ascii) {
    String w;
    // Code page 1252 widens ASCII to one unit per byte, so tests can keep their tables in narrow
    // literals.
    String(ascii).ToWide(w, 1252);
    return w;
}

} // namespace

TEST(String, NewAndFreedStringsOwnNoBlockAndReadEmpty) {
    String s;
    EXPECT_FALSE(s.HasBlock());
    // Without a block both readings still point at a zero, so the result can be used as an empty
    // text.
    EXPECT_STREQ(s.CStr(), "");
    EXPECT_EQ(s.WStr()[0], 0);
    s = "text";
    EXPECT_TRUE(s.HasBlock());
    s.Free();
    EXPECT_FALSE(s.HasBlock());
    EXPECT_EQ(s.Len(), 0);
    s = "text";
    s.Clear(); // keeps the block
    EXPECT_TRUE(s.HasBlock());
    EXPECT_STREQ(s.CStr(), "");
    s.SetLen(0); // frees it
    EXPECT_FALSE(s.HasBlock());
}

TEST(String, CapacityPolicy) {
    struct Case {
        // SetLen's surplus steps up with the length: just the terminator below 64 (62 + 2, 63 +
        // 3), then 40 (64 + 40 = 104), and 1024 from 16384 on (16384 + 1024 = 17408).
        int len;
        int capacity;
    } setLen[] = {{1, 4}, {62, 64}, {63, 66}, {64, 104}, {16383, 16423}, {16384, 17408}};
    for (const Case& c : setLen) {
        String s;
        s.SetLen(c.len);
        EXPECT_EQ(s.Capacity(), c.capacity) << c.len;
        ExpectTerminated(s);
    }
    // Within the block and less than 1024 below it: kept.
    String s;
    s.SetLen(16384);
    // 17408 - 16500 = 908, so the block stays.
    s.SetLen(16500);
    EXPECT_EQ(s.Capacity(), 17408);
    // More than 1024 below: the block shrinks.
    s.SetLen(100);
    EXPECT_EQ(s.Capacity(), 140);

    // Splice leaves more room than SetLen, twice the length plus a surplus: 2 * 127 + 14 = 268, 2
    // * 128 + 48 = 304, 2 * 4096 + 96 = 8288.
    struct Case room[] = {{1, 16}, {127, 268}, {128, 304}, {4096, 8288}, {16384, 34816}};
    for (const Case& c : room) {
        String t;
        t.Splice(0, 0, nullptr, c.len);
        EXPECT_EQ(t.Capacity(), c.capacity) << c.len;
    }
    String exact;
    exact.SetLenExact(10);
    EXPECT_EQ(exact.Capacity(), 12);
    String extra;
    // The extra 100 is counted from the length and covers the terminator too: 10 + 100 = 110.
    extra.SetLenExtra(10, 100);
    EXPECT_EQ(extra.Capacity(), 110);
    String list("ab");
    list.AppendList("cd", "ef", nullptr);
    EXPECT_STREQ(list.CStr(), "abcdef");
    EXPECT_EQ(list.Capacity(), 6 + 1024);
}

TEST(String, AppendsAreAmortised) {
    String s;
    int reallocations = 0, last = 0;
    for (int i = 0; i < 10000; i++) {
        s.AppendChar('x');
        // A changed capacity stands for a new block, and the first allocation counts because last
        // starts at 0. A fixed surplus of 40 bytes would take some 250 blocks for these appends;
        // growth by doubling stays under 12.
        if (s.Capacity() != last) reallocations++, last = s.Capacity();
    }
    EXPECT_LT(reallocations, 12);
    EXPECT_EQ(s.Len(), 10000);
}

TEST(String, AssignFromOwnContent) {
    String s("hello world");
    // The source points into the string's own block, so its bytes must be read before that block
    // is overwritten or freed.
    s.Assign(s.CStr() + 6);
    EXPECT_STREQ(s.CStr(), "world");
    s.Assign(s.CStr(), 3);
    EXPECT_STREQ(s.CStr(), "wor");
    String t("abcdef");
    t = t.Substr(2);
    EXPECT_STREQ(t.CStr(), "cdef");
    ExpectTerminated(t);
}

TEST(String, SpliceRulesAndSelfSource) {
    struct Case {
        const char* text;
        // From pos, count bytes make way for len bytes of src: 2 and 2 in "abcdef" drop "cd", and
        // "XYZ" gives "abXYZef". A count past the end is cut, so 4 and 100 remove just "ef".
        int pos, count;
        const char* src;
        int len;
        // False for a position outside 0 to the length, a negative len, or a call that would
        // neither remove nor insert; the text must then be unchanged.
        bool ok;
        const char* result;
    } cases[] = {
        {"abcdef", 2, 2, "XYZ", 3, true, "abXYZef"},
        {"abcdef", 2, 3, "X", 1, true, "abXf"},
        {"abcdef", 6, 0, "gh", 2, true, "abcdefgh"},
        {"abcdef", 4, 100, "Z", 1, true, "abcdZ"},
        {"abcdef", 0, 6, "", 0, true, ""},
        {"abcdef", -1, 0, "X", 1, false, "abcdef"},
        {"abcdef", 7, 0, "X", 1, false, "abcdef"},
        {"abcdef", 1, 1, "X", -1, false, "abcdef"},
        {"abcdef", 1, 0, "X", 0, false, "abcdef"},
    };
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(s.Splice(c.pos, c.count, c.src, c.len), c.ok) << c.text << " " << c.pos;
        EXPECT_STREQ(s.CStr(), c.result);
        ExpectTerminated(s);
    }
    // Sources inside the string, before and after the changed range, with growth.
    String s("0123456789");
    // The source "789" lies behind the insertion point and moves with the tail when the gap opens,
    // so a plain copy from the old address would pick up the wrong bytes.
    s.Insert(2, s.CStr() + 7, 3);
    EXPECT_STREQ(s.CStr(), "01789234567" "89");
    String t("abc");
    t.Insert(0, t.CStr(), 3);
    t.Insert(6, t.CStr(), 6);
    EXPECT_STREQ(t.CStr(), "abcabcabcabc");
}

TEST(String, EditingForms) {
    String s("middle");
    s.Prepend("<");
    s.Append(">");
    s.InsertRepeated(1, '-', 3);
    // Len() - 1 is the position of the closing '>', so the repeats land in front of it.
    s.InsertRepeated(s.Len() - 1, "+=", 2);
    EXPECT_STREQ(s.CStr(), "<---middle+=+=>");
    EXPECT_TRUE(s.Erase(1, 3));
    EXPECT_TRUE(s.Replace(0, 1, "[["));
    EXPECT_STREQ(s.CStr(), "[[middle+=+=>");
    s.Fill('z', 4);
    EXPECT_STREQ(s.CStr(), "zzzz");
    String c;
    c.Concat("pre", String("fix"));
    EXPECT_STREQ(c.CStr(), "prefix");
    // The target is also the last part, so its old text has to survive until it has been copied
    // behind the "x".
    c.Concat("x", c);
    EXPECT_STREQ(c.CStr(), "xprefix");
    c.AppendInt(-42);
    c.AppendChar('/');
    c.AppendUInt(18446744073709551615ull);
    EXPECT_STREQ(c.CStr(), "xprefix-42/18446744073709551615");
    String bin;
    // The explicit length makes the zero in the middle content; as a C string the text would end
    // after "a".
    bin.AppendBytes("a\0b", 3);
    EXPECT_EQ(bin.Len(), 3);
    EXPECT_EQ(bin.At(1), 0);
    // Reading at the length or at a negative position gives 0 instead of touching memory outside
    // the text.
    EXPECT_EQ(bin.At(3), 0);
    EXPECT_EQ(bin.At(-1), 0);
    // Release hands the block to the caller, who must free it; the string no longer owns anything.
    char* block = bin.Release();
    EXPECT_FALSE(bin.HasBlock());
    mem::Free(block);
}

TEST(String, WideForms) {
    String w(WSTR("wide"));
    // Len counts bytes and WLen counts units, so four wide characters give 8 and 4.
    EXPECT_EQ(w.Len(), 8);
    EXPECT_EQ(w.WLen(), 4);
    w.AppendW(WSTR(" text"));
    w.AppendCharW(WSTR('!'));
    w.InsertW(0, WSTR(">"));
    EXPECT_TRUE(w.EqualsW(WSTR(">wide text!")));
    EXPECT_EQ(w.FindW(WSTR("text")), 6);
    // Positions in the wide forms are units: in ">wide text!" the 't's are units 6 and 9, and the
    // backward search meets 9 first.
    EXPECT_EQ(w.FindCharW(WSTR('t'), String::kToEnd, kFindBackward), 9);
    EXPECT_TRUE(w.SubstrW(1, 4).EqualsW(WSTR("wide")));
    w.EraseW(0, 1);
    w.AppendIntW(7);
    EXPECT_TRUE(w.EqualsW(WSTR("wide text!7")));
    EXPECT_EQ(w.AtW(0), WSTR('w'));
    EXPECT_EQ(w.AtW(100), 0);
    // A wide read of an odd byte length still stops at the terminator.
    String odd("abc");
    // The units are "ab", then 'c' with the first zero byte, then the other two zeros. With only
    // two zero bytes the third unit would reach beyond the terminator.
    EXPECT_EQ(WLen(odd.WStr()), 2);
    odd.SetLen(1);
    EXPECT_EQ(WLen(odd.WStr()), 1);
    ExpectTerminated(odd);
}

TEST(String, BinaryAccess) {
    String s;
    s.AssignBytes("\x01\x02\x03\x04\x05", 5);
    EXPECT_EQ(s.ReadU16(0), 0x0201u);
    // Five bytes hold no pair at offset 4, and the terminator does not count as data. The all-ones
    // result can also be a stored value, so callers who need to tell them apart must check the
    // length.
    EXPECT_EQ(s.ReadU16(4), 0xFFFFu);
    EXPECT_EQ(s.ReadU32(1), 0x05040302);
    EXPECT_EQ(s.ReadU32(2), -1);
    EXPECT_TRUE(s.WriteU32(0, 0xAABBCCDD));
    EXPECT_FALSE(s.WriteU32(2, 1));
    // Values are stored low byte first, so 0xAABBCCDD puts 0xDD at offset 0.
    EXPECT_EQ((unsigned char)s.At(0), 0xDD);
    // Position 5 is the terminator, which SetAt refuses to overwrite.
    EXPECT_FALSE(s.SetAt(5, 'x'));
    String w(WSTR("AB"));
    w.SwapBytePairs();
    EXPECT_EQ(w.ReadU16(0), 0x4100u);
    // Narrowing keeps the low byte of each unit, so the pairs must be swapped back first or the
    // letters would be lost.
    w.SwapBytePairs();
    w.NarrowLowBytes();
    EXPECT_STREQ(w.CStr(), "AB");
    EXPECT_TRUE(String(WSTR("plain")).IsAsciiW());
    EXPECT_FALSE(String(WSTR("caf\u00e9")).IsAsciiW());
}

TEST(String, PrefixSuffixFamily) {
    String s("Program Files");
    EXPECT_TRUE(s.StartsWith("Prog"));
    EXPECT_FALSE(s.StartsWith("prog"));
    EXPECT_TRUE(s.StartsWithI("PROG"));
    EXPECT_TRUE(s.EndsWithI("FILES"));
    // A suffix longer than the text has to fail before comparing, as its start would lie ahead of
    // the block.
    EXPECT_FALSE(s.EndsWith("Program Files and more"));
    EXPECT_TRUE(s.RemovePrefixI("program "));
    EXPECT_STREQ(s.CStr(), "Files");
    EXPECT_FALSE(s.RemoveSuffix("x"));
    EXPECT_TRUE(s.RemoveSuffix("es"));
    EXPECT_STREQ(s.CStr(), "Fil");
    String w(WSTR("C:\\Windows\\"));
    EXPECT_TRUE(w.StartsWithIW(WSTR("c:\\windows")));
    EXPECT_TRUE(w.EndsWithW(WSTR("\\")));
    EXPECT_TRUE(w.RemoveSuffixIW(WSTR("WINDOWS\\")));
    EXPECT_TRUE(w.EqualsW(WSTR("C:\\")));
    EXPECT_TRUE(w.RemovePrefixW(WSTR("C:")));
    EXPECT_TRUE(w.EqualsW(WSTR("\\")));

    String q("\"quoted\"");
    EXPECT_TRUE(q.RemoveEnclosing('"', '"'));
    EXPECT_STREQ(q.CStr(), "quoted");
    EXPECT_FALSE(q.RemoveEnclosing('"', '"'));
    EXPECT_TRUE(q.EnsureTrailingChar('\\'));
    EXPECT_FALSE(q.EnsureTrailingChar('\\'));
    EXPECT_TRUE(q.EnsureLeadingChar('/'));
    EXPECT_STREQ(q.CStr(), "/quoted\\");
    EXPECT_TRUE(q.RemoveLeadingChar('/'));
    EXPECT_TRUE(q.RemoveTrailingChar('\\'));
    EXPECT_EQ(q.RemoveFirst(2), 2);
    // The return value is the number really removed: only "oted" is left, so asking for 100 gives
    // 4.
    EXPECT_EQ(q.RemoveLast(100), 4);
    EXPECT_TRUE(q.IsEmpty());
}

TEST(String, CuttingAndSplittingInTwo) {
    struct Case {
        // The four forms share one signature, so a member pointer lets a single loop run them.
        bool (String::*op)(char);
        const char* result;
    } cases[] = {
        {&String::KeepBeforeFirst, "a.b"}, {&String::KeepBeforeLast, "a.b.c"},
        {&String::KeepAfterFirst, "c.d"},  {&String::KeepAfterLast, "d"},
    };
    for (const Case& c : cases) {
        String s("a.b.c.d");
        String copy(s);
        // Cut at the second '.' for the "first" forms by skipping "a.".
        if (c.op == &String::KeepBeforeFirst || c.op == &String::KeepAfterFirst) s.RemoveFirst(2);
        ASSERT_TRUE((s.*c.op)('.'));
        if (c.op == &String::KeepBeforeFirst) EXPECT_STREQ(s.CStr(), "b");
        else if (c.op == &String::KeepAfterFirst) EXPECT_STREQ(s.CStr(), "c.d");
        else EXPECT_STREQ(s.CStr(), c.result);
        // When the character does not occur, the call returns false and keeps the whole text.
        EXPECT_FALSE(copy.KeepAfterLast('#'));
        EXPECT_STREQ(copy.CStr(), "a.b.c.d");
    }
    String path("dir\\sub\\file.txt"), before, after;
    ASSERT_TRUE(path.SplitAtLast('\\', &before, &after));
    EXPECT_STREQ(before.CStr(), "dir\\sub");
    EXPECT_STREQ(after.CStr(), "file.txt");
    // The whole separator is dropped from both halves, and the outputs replace what the previous
    // split left in them.
    ASSERT_TRUE(path.SplitAtFirst("\\sub\\", &before, &after));
    EXPECT_STREQ(before.CStr(), "dir");
    EXPECT_STREQ(after.CStr(), "file.txt");
    ASSERT_TRUE(path.SplitAtPos(3, &before, &path)); // after may be the source
    EXPECT_STREQ(before.CStr(), "dir");
    // A split at a position has no separator to drop, so the backslash at 3 opens the second half.
    EXPECT_STREQ(path.CStr(), "\\sub\\file.txt");
    EXPECT_FALSE(path.SplitAtFirst("#", &before, &after));
}

TEST(String, TrimAndRemoveChars) {
    String s(" \t text \r\n");
    // Three characters go from each end: space, tab, space in front and space, CR, LF behind.
    EXPECT_EQ(s.Trim(), 6);
    EXPECT_STREQ(s.CStr(), "text");
    String t("xxaxx");
    EXPECT_EQ(t.TrimLeft("x"), 2);
    EXPECT_EQ(t.TrimRight("x"), 2);
    EXPECT_STREQ(t.CStr(), "a");
    String w(WSTR("  w  "));
    EXPECT_EQ(w.TrimW(), 4);
    EXPECT_TRUE(w.EqualsW(WSTR("w")));

    struct Case {
        const char* text;
        const char* set;
        // Options change the scan. Stopping at the first kept character turns "--ab--" into
        // "ab--", or into "--ab" from the right; the inverted set keeps its members, and quoted
        // spans are passed over whole.
        int options;
        int removed;
        const char* result;
    } cases[] = {
        {"a-b-c", "-", 0, 2, "abc"},
        {"a-b-c", "-", kRemoveStopAfterFirst, 1, "ab-c"},
        {"a-b-c", "-", kRemoveStopAfterFirst | kRemoveFromRight, 1, "a-bc"},
        {"aAbB", "a", kRemoveIgnoreCase, 2, "bB"},
        {"12ab34", "0123456789", kRemoveNotInSet, 2, "1234"},
        {"--ab--", "-", kRemoveStopAtKept, 2, "ab--"},
        {"--ab--", "-", kRemoveStopAtKept | kRemoveFromRight, 2, "--ab"},
        {"a \"b c\" d", " ", kRemoveSkipQuoted, 2, "a\"b c\"d"},
    };
    for (const Case& c : cases) {
        String r(c.text);
        EXPECT_EQ(r.RemoveChars(c.set, c.options), c.removed) << c.text << " " << c.options;
        EXPECT_STREQ(r.CStr(), c.result);
    }
}

TEST(String, LineBreaks) {
    String s("a\nb\rc\n\rd\r\ne");
    // The lone LF, the lone CR and the LF CR pair are rewritten; the CR LF is already right and is
    // not counted, which is why a second run gives 0.
    EXPECT_EQ(s.NormalizeLineEndings(), 3);
    EXPECT_STREQ(s.CStr(), "a\r\nb\r\nc\r\nd\r\ne");
    EXPECT_EQ(s.NormalizeLineEndings(), 0);
    String w(Wide("x\ny"));
    EXPECT_EQ(w.NormalizeLineEndingsW(), 1);
    EXPECT_TRUE(w.EqualsW(WSTR("x\r\ny")));

    String e;
    // An empty text counts as being at the start of a line and gets a break only when the caller
    // asks for it.
    EXPECT_FALSE(e.EnsureLineBreak());
    EXPECT_TRUE(e.EnsureLineBreak(true));
    EXPECT_STREQ(e.CStr(), "\r\n");
    String l("line");
    EXPECT_TRUE(l.EnsureLineBreak());
    EXPECT_FALSE(l.EnsureLineBreak());
    l.Append("\n");
    // Characters are counted, not breaks: CR, LF and the added LF make 3.
    EXPECT_EQ(l.CountTrailingLineBreaks(), 3);

    String text("one\r\ntwo\n\rthree \"in\nquote\"\nend");
    EXPECT_EQ(text.FindEndOfLine(0), 5);
    EXPECT_EQ(text.FindEndOfLine(5), 10);
    EXPECT_EQ(text.FindEndOfLine(10), 20);
    // With quotes respected, the LF at 19 is inside "in quote" and is skipped, so the line runs on
    // to 27.
    EXPECT_EQ(text.FindEndOfLine(10, true), 27);
    EXPECT_EQ(text.FindEndOfLine(27), -1);
    // The last line has no break: by default that is -1, and with the third argument the length of
    // the text.
    EXPECT_EQ(text.FindEndOfLine(27, false, true), text.Len());
}

TEST(String, CaseMappings) {
    String s("MiXeD 123");
    EXPECT_EQ(s.ToLowerAscii(), 3);
    EXPECT_STREQ(s.CStr(), "mixed 123");
    EXPECT_EQ(s.ToUpperAscii(), 5);
    struct Case {
        // From 0xE0 to 0xFE upper case is 0x20 lower, except for the division sign 0xF7; 0xFF goes
        // to 0x178, outside Latin-1, and 0x101 is left alone by the built-in mapping.
        uint16_t in, out;
    } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {0xE0, 0xC0}, {0xF6, 0xD6},
                 {0xF7, 0xF7}, {0xF8, 0xD8}, {0xFE, 0xDE}, {0xFF, 0x178}, {0x101, 0x101}};
    for (const Case& c : cases) {
        EXPECT_EQ((uint16_t)String::WideUpper((wchar16)c.in), c.out) << c.in;
    }
    String::SetWideUpperMapping([](wchar16 c) { return (wchar16)(c == 'q' ? 'Q' : c); });
    EXPECT_EQ(String::WideUpper('a'), 'a');
    // Searches that ignore case go through the installed mapping, which knows only 'q'.
    EXPECT_EQ(String(WSTR("aQ")).FindW(WSTR("q"), 0, kFindIgnoreCase), 1);
    // Null brings the built-in mapping back; without this the tests that run later would compare
    // with the replacement.
    String::SetWideUpperMapping(nullptr);
    String w(WSTR("stra\u00dfe \u00e9"));
    // Six letters change; the sharp s has no single upper-case unit and stays.
    EXPECT_EQ(w.ToUpperW(), 6);
    EXPECT_TRUE(w.EqualsW(WSTR("STRA\u00dfE \u00c9")));
}

TEST(String, ReplaceCharacters) {
    String s("a/b/C/c");
    EXPECT_EQ(s.ReplaceChar('/', '\\'), 3);
    EXPECT_EQ(s.ReplaceChar('c', 'x', true), 2);
    EXPECT_STREQ(s.CStr(), "a\\b\\x\\x");
    EXPECT_EQ(s.ReplaceCharByText('\\', "::"), 3);
    EXPECT_STREQ(s.CStr(), "a::b::x::x");
    String w(WSTR("a%b"));
    // The inserted text contains the character being replaced, so the scan must go on behind it or
    // it would never end.
    EXPECT_EQ(w.ReplaceCharByTextW(WSTR('%'), WSTR("%%")), 1);
    EXPECT_TRUE(w.EqualsW(WSTR("a%%b")));
}

TEST(String, HexAndNumbers) {
    struct Hex {
        const char* text;
        // The number of bytes decoded, -1 for an odd number of digits, or -2 for a character that
        // is neither a digit nor in the skip set.
        int result;
    } hex[] = {{"0G", -2}, {"ABC", -1}, {"41 42", 2}, {"", 0}, {"ff00", 2}};
    for (const Hex& h : hex) {
        String s(h.text);
        EXPECT_EQ(s.DecodeHex(" "), h.result) << h.text;
    }
    String ab("41 42");
    ab.DecodeHex(" ");
    EXPECT_STREQ(ab.CStr(), "AB");

    String x;
    // The second argument is a minimum width: 0x1F with 1 still prints both digits, while 0xABC
    // with 8 is padded to 00000ABC.
    x.AppendHex(0x1F, 1);
    x.AppendChar(' ');
    x.AppendHex(0xABC, 8);
    x.AppendChar(' ');
    x.AppendHex(0, 1);
    x.AppendChar(' ');
    x.AppendHex(0x0000000800000000ull, 16);
    EXPECT_STREQ(x.CStr(), "1F 00000ABC 0 0000000800000000");

    struct Parse {
        const char* text;
        int pos;
        int32_t value;
        // The position moves past the digits, even those of a value clamped to the 32-bit range,
        // and stays put when there is no number. That is how a caller tells a real INT32_MIN,
        // ending at 11, from a start beyond the text.
        int posAfter;
    } parse[] = {
        {"abc 123 x", 4, 123, 7}, {"-45", 0, -45, 3},    {"+7", 0, 7, 2},
        {"x", 0, 0, 0},           {"12", 5, INT32_MIN, 5}, {"-", 0, 0, 0},
        {"99999999999", 0, INT32_MAX, 11}, {"-2147483648", 0, INT32_MIN, 11},
    };
    for (const Parse& p : parse) {
        int pos = p.pos;
        EXPECT_EQ(String(p.text).ParseInt(pos), p.value) << p.text;
        EXPECT_EQ(pos, p.posAfter) << p.text;
    }
    int pos = 0;
    EXPECT_EQ(String("-9000000000").ParseInt64(pos), -9000000000ll);
    pos = 2;
    EXPECT_EQ(String(WSTR("v=17;")).ParseIntW(pos), 17);
    EXPECT_EQ(pos, 4);
    EXPECT_DOUBLE_EQ(String("version 3.25 beta").FindNumber(), 3.25);
    EXPECT_EQ(String("size: -12 KB").FindInt(), -12);
    EXPECT_EQ(String("none").FindInt64(), 0);
    EXPECT_EQ(String("n=12345678901").FindInt64(), 12345678901ll);
}

TEST(String, IncrementTrailingNumber) {
    struct Case {
        const char* text;
        int64_t delta;
        // Whether a '-' before the digits belongs to the number: "x-3" plus 5 is "x2" if it does,
        // and "x-8" if it is just a dash.
        bool sign;
        const char* result;
    } cases[] = {
        {"Copy7", 1, true, "Copy8"},      {"file009", 1, true, "file010"},
        {"file", 2, true, "file2"},       {"x-3", 5, true, "x2"},
        {"x-3", 5, false, "x-8"},         {"99", 1, true, "100"},
        {"v-1", -1, true, "v-2"},         {"", 3, true, "3"},
        // Beyond 64 bits and beyond 30 digits of padding: exact all the same.
        {"n99999999999999999999", 1, true, "n100000000000000000000"},
        {"n-99999999999999999999", 1, true, "n-99999999999999999998"},
        {"s0000000000000000000000000000000000000041", 1, true,
         "s0000000000000000000000000000000000000042"},
        {"n5", INT64_MAX, true, "n9223372036854775812"},
        {"n0", INT64_MIN, true, "n-9223372036854775808"},
        // Crossing zero: the sign follows the larger magnitude, "-0" is "0".
        {"1", -3, true, "-2"},            {"x-05", 5, true, "x00"},
        {"x-0005", 10, true, "x0005"},    {"x-3", 3, false, "x-6"},
    };
    for (const Case& c : cases) {
        String w(Wide(c.text));
        // Leading zeros keep their width (009 becomes 010), and a text without digits gets the
        // delta appended as if it ended in 0.
        w.IncrementTrailingNumberW(c.delta, c.sign);
        EXPECT_TRUE(w.EqualsW(Wide(c.result).WStr())) << c.text;
    }
}

TEST(String, Compare) {
    String a("abc");
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE(a != "abcd");
    EXPECT_TRUE(a.EqualsI("ABC"));
    EXPECT_EQ(a.Compare("abd"), -1);
    EXPECT_EQ(a.Compare("ab"), 1);
    EXPECT_EQ(a.Compare(String("abc")), 0);
    EXPECT_EQ(a.CompareI("ABD"), -1);
    String bytes;
    bytes.AssignBytes("ab\0c", 4);
    // Lengths take part in equality: four bytes with a zero inside differ from "ab", though both
    // look the same as C strings.
    EXPECT_FALSE(bytes.Equals("ab"));
    EXPECT_EQ(bytes.Compare(String("ab")), 1);
    String w(WSTR("Setup"));
    EXPECT_TRUE(w.EqualsIW(WSTR("SETUP")));
    EXPECT_FALSE(w.EqualsW(WSTR("SETUP")));
    EXPECT_EQ(w.CompareW(WSTR("Setuq")), -1);
    EXPECT_EQ(w.CompareIW(WSTR("setup")), 0);
    EXPECT_EQ(w.CompareIW(WSTR("SETUPS")), -1);
    // The first differing unit decides before the length does, so "Setup" ranks above the shorter
    // "r".
    EXPECT_EQ(w.CompareIW(WSTR("r")), 1);
}

TEST(String, Hash) {
    EXPECT_EQ(String().Hash(), 0x79E2BC9Du);
    String one;
    one.AssignBytes("\x80", 1);
    // Trailing bytes are added as signed values, then the length: 0x9D - 0x80 + 1 = 0x1E in the
    // lowest byte.
    EXPECT_EQ(one.Hash(), 0x79E2BC1Eu);
    String four;
    four.AssignBytes("\x01\x00\x00\x00\xFF", 5);
    // The first four bytes are added as one little-endian number, 1, the leftover 0xFF as -1, and
    // the length as 5.
    EXPECT_EQ(four.Hash(), 0x79E2BC9Du + 1u - 1u + 5u);
}

/*
 * Pins down searching, pattern matching, replacing and splitting on String, driven by tables of
 * flag combinations. Results are byte positions for narrow text and unit positions for the W
 * forms. Pattern matches are checked twice, through the recorded portions and through Find with
 * the pattern flag, so both routes must agree on where a match ends.
 */
#include "base/fr_core.h"

#include <gtest/gtest.h>

namespace {

// Brackets the pieces so that empty ones and their edges show: a, empty, b becomes [a][][b].
String Joined(const Vector<String>& pieces) {
    String out;
    for (const String& p : pieces) {
        out.Append("[");
        out.Append(p);
        out.Append("]");
    }
    return out;
}

} // namespace

TEST(StringFind, Options) {
    struct Case {
        const char* text;
        const char* what;
        // A backward search uses start as its upper limit: from 5 the hello at 6 is out of reach,
        // so the match at 0 is found. String::kToEnd makes it begin at the end of the text.
        int start;
        // Whole-word matching counts an underscore as part of a word, so cat_ is rejected while
        // cat followed by a dot is accepted. A high byte such as E9 counts as a word character
        // only with kFindHighIsWord.
        int options;
        int result;
    } cases[] = {
        {"Hello hello", "hello", 0, 0, 6},
        {"Hello hello", "HELLO", 0, kFindIgnoreCase, 0},
        {"Hello hello", "hello", 7, 0, -1},
        {"Hello hello", "hello", String::kToEnd, kFindBackward | kFindIgnoreCase, 6},
        {"Hello hello", "hello", 5, kFindBackward | kFindIgnoreCase, 0},
        {"Hello hello", "hello", 0, kFindReturnEnd, 11},
        {"cat concat cat_", "cat", 1, kFindWholeWord, -1},
        {"cat concat cat.", "cat", 1, kFindWholeWord, 11},
        {"x\xe9" "cat", "cat", 0, kFindWholeWord, 2},
        {"x\xe9" "cat", "cat", 0, kFindWholeWord | kFindHighIsWord, -1},
        {"a1b a2b", "a?b", 0, kFindQuestionAny, 0},
        {"a1b a2b", "a?b", 0, 0, -1},
        {"\"key\" key", "key", 0, kFindSkipQuoted, 6},
        {"\"key\" key", "key", String::kToEnd, kFindSkipQuoted | kFindBackward, 6},
        {"path/to\\file", "/\\", 0, kFindCharSet, 4},
        {"path/to\\file", "/\\", String::kToEnd, kFindCharSet | kFindBackward, 7},
        {"abc", "", 0, 0, -1},
        {"abc", "abcd", 0, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.text).Find(c.what, c.start, c.options), c.result)
            << c.text << " / " << c.what << " / " << c.options;
    }
    String s("a;b;c");
    EXPECT_EQ(s.FindChar(';'), 1);
    EXPECT_EQ(s.FindLastChar(';'), 3);
    EXPECT_EQ(s.FindChar('#'), -1);
    // With kFindReturnEnd a miss gives the text length, 5, instead of -1, so the result can serve
    // as the end of a piece.
    EXPECT_EQ(s.FindChar('#', 0, kFindReturnEnd), 5);
    EXPECT_EQ(s.FindChar(';', 0, kFindReturnEnd), 2);
    EXPECT_EQ(s.FindAnyOf(",;"), 1);
    EXPECT_EQ(String("   x").FindNotOf(" "), 3);
    EXPECT_EQ(String("x   ").FindNotOf(" ", String::kToEnd, kFindBackward), 0);
    EXPECT_EQ(String("    ").FindNotOf(" "), -1);
    String w(WSTR("Caf\u00c9 caf\u00e9"));
    EXPECT_EQ(w.FindW(WSTR("CAF\u00c9"), 1, kFindIgnoreCase), 5);
}

TEST(StringFind, Patterns) {
    struct Case {
        const char* text;
        // A * takes the shortest run that lets the rest match and stays within one line unless
        // kFindPatternMultiLine is set; ** means a literal *. In "one two three", o*t*e ends at
        // 12, after the first e behind the t, though another e follows. A trailing * takes
        // nothing, so key=* ends at 4.
        const char* pattern;
        int options;
        int start;
        int end;
    } cases[] = {
        {"xx abc123def yy", "abc*def", 0, 3, 12},
        {"abc\r\ndef abc def", "abc*def", 0, 9, 16},
        {"abc\r\ndef", "abc*def", kFindPatternMultiLine, 0, 8},
        {"a*b ab", "a**b", 0, 0, 3},
        {"one two three", "o*t*e", 0, 0, 12},
        {"ABC-def", "abc*DEF", kFindIgnoreCase, 0, 7},
        {"no match", "x*y", 0, -1, -1},
        {"key=value", "key=*", 0, 0, 4},
    };
    for (const Case& c : cases) {
        WildcardA_Occurrence found;
        String text(c.text);
        int at = text.FindPattern(c.pattern, 0, c.options, &found);
        EXPECT_EQ(at, c.start) << c.text << " / " << c.pattern;
        if (at >= 0) {
            EXPECT_EQ(found.Start(), c.start);
            const WildcardA_Portion& last = found.portions[found.portions.Count() - 1];
            EXPECT_EQ(last.pos + last.text.Len(), c.end) << c.text << " / " << c.pattern;
            EXPECT_EQ(text.Find(c.pattern, 0, c.options | kFindPattern | kFindReturnEnd), c.end);
        }
    }
    WildcardA_Occurrence found;
    // The searched String is a temporary that is gone when the portions are read, so they must not
    // point into it. The four literals lie at 0, 2, 8 and 10.
    String("<a> and <b>").FindPattern("<*>*<*>", 0, 0, &found);
    ASSERT_EQ(found.portions.Count(), 4);
    EXPECT_STREQ(found.portions[1].text.CStr(), ">");
    EXPECT_EQ(found.portions[1].pos, 2);
    EXPECT_EQ(found.portions[2].pos, 8);
}

TEST(StringFind, ReplaceAll) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        // max caps the replacements made, and start leaves earlier text alone. Scanning resumes
        // after the inserted text, so turning a into aa in aaa makes 3 replacements and ends.
        int options, start, max;
        int made;
        const char* result;
    } cases[] = {
        {"a.b.c", ".", "::", 0, 0, String::kToEnd, 2, "a::b::c"},
        {"aaa", "a", "aa", 0, 0, String::kToEnd, 3, "aaaaaa"},
        {"x x x", "x", "y", 0, 1, String::kToEnd, 2, "x y y"},
        {"x x x", "x", "y", 0, 0, 2, 2, "y y x"},
        {"%InstallDir%\\a %installdir%", "%INSTALLDIR%", "C:\\P", kFindIgnoreCase, 0,
         String::kToEnd, 2, "C:\\P\\a C:\\P"},
        {"cat concat", "cat", "dog", kFindWholeWord, 0, String::kToEnd, 1, "dog concat"},
        {"<b>bold</b> <i>it</i>", "<*>", "", kFindPattern, 0, String::kToEnd, 4, "bold it"},
        {"abc", "", "x", 0, 0, String::kToEnd, 0, "abc"},
        {"abc", "b", "", 0, 0, String::kToEnd, 1, "ac"},
    };
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(s.ReplaceAll(c.find, c.replacement, c.options, c.start, c.max), c.made)
            << c.text << " / " << c.find;
        EXPECT_STREQ(s.CStr(), c.result);
    }
    String w(WSTR("%ProductName% setup for %productname%"));
    EXPECT_EQ(w.ReplaceAllW(WSTR("%PRODUCTNAME%"), WSTR("Keel"), kFindIgnoreCase), 2);
    EXPECT_TRUE(w.EqualsW(WSTR("Keel setup for Keel")));
}

TEST(StringSplit, Options) {
    struct Case {
        const char* text;
        const char* separators;
        // Empty pieces are dropped unless kSplitKeepEmpty is set, yet empty text gives no piece
        // even then. Protected separators stay in the piece with their marks: a;;b keeps both
        // semicolons and a\;b its backslash. A CR LF pair is one break. Trimming also reaches
        // inside removed quotes, so a quoted " x " gives x.
        int options;
        int count;
        const char* pieces;
    } cases[] = {
        {"a;;b", ";", 0, 2, "[a][b]"},
        {"a;;b", ";", kSplitKeepEmpty, 3, "[a][][b]"},
        {"a;", ";", kSplitKeepEmpty, 2, "[a][]"},
        {"\"x,y\",z", ",", kSplitTrim | kSplitQuotes, 2, "[\"x,y\"][z]"},
        {" a , b ,c ", ",", kSplitTrim, 3, "[a][b][c]"},
        {"1.2.3", ".", 0, 3, "[1][2][3]"},
        {"a;;b;c", ";", kSplitDoubledIsText, 2, "[a;;b][c]"},
        {"a\\;b;c", ";", kSplitBackslash, 2, "[a\\;b][c]"},
        {"l1\r\nl2\nl3", "", kSplitAtLineBreak, 3, "[l1][l2][l3]"},
        {"l1\r\nl2", "", kSplitAtLineBreak | kSplitKeepSeparator, 2, "[l1\r\n][l2]"},
        {"a,b", ",", kSplitKeepSeparator, 2, "[a,][b]"},
        {"\"a \"\"q\"\"\",b", ",", kSplitQuotes | kSplitUnquote | kSplitUndoubleQuotes, 2,
         "[a \"q\"][b]"},
        {"\" x \",y", ",", kSplitQuotes | kSplitUnquote | kSplitTrim, 2, "[x][y]"},
        {"", ";", kSplitKeepEmpty, 0, ""},
        {"abc", ";", 0, 1, "[abc]"},
    };
    for (const Case& c : cases) {
        Vector<String> out;
        EXPECT_EQ(String(c.text).Split(out, c.separators, c.options), c.count) << c.text;
        EXPECT_STREQ(Joined(out).CStr(), c.pieces) << c.text;
    }
    String zeros;
    zeros.AssignBytes("a\0b", 3);
    Vector<String> out;
    // The separators are empty, so only the zero byte, counted in by AssignBytes, can split the
    // text.
    EXPECT_EQ(zeros.Split(out, "", kSplitAtZero), 2);
    Vector<String> wide;
    EXPECT_EQ(String(WSTR("x;y")).SplitW(wide, WSTR(";")), 2);
    EXPECT_TRUE(wide[1].EqualsW(WSTR("y")));
}

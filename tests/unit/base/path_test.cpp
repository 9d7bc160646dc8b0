/*
 * Checks the path functions by running tables of literal inputs through them and comparing the
 * results as plain bytes. Wide cases enter through W and leave through U8, which convert from and
 * to UTF-8, while narrow cases are compared unconverted through Bytes. A narrow path has two
 * forms: ANSI text as it stands, or UTF-8 marked by a leading '|'. The early tests use ASCII,
 * where both agree, so one expected value serves the wide and the narrow function. The NarrowPaths
 * tests at the end cover how the form is chosen and kept.
 */
#include "base/path.h"

#include "base/folder_listing.h"

#include "tests/unit/base/path_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shared by several tables, so the meaning of b varies: the second operand of a join, a number as
// text, or null where the function takes one path. A null expected value means that the call must
// return false.
struct Pair {
    const char* a;
    const char* b;
    const char* expected;
};

// "C:" joined with "x.txt" gets no separator, because "C:\x.txt" would name the root of the drive
// instead of its current folder. An empty operand adds no separator either, so "C:\a" plus ""
// stays "C:\a".
TEST(PathJoin, AddsOrDropsOneSeparator) {
    const Pair cases[] = {
        {"C:", "x.txt", "C:x.txt"},        {"C:\\a\\", "\\b", "C:\\a\\b"},
        {"C:\\a", "b", "C:\\a\\b"},        {"C:\\a\\", "b", "C:\\a\\b"},
        {"C:\\a", "\\b", "C:\\a\\b"},      {"", "b", "b"},
        {"C:\\a", "", "C:\\a"},            {"\\\\srv\\share", "f", "\\\\srv\\share\\f"},
    };
    for (const Pair& c : cases) {
        EXPECT_EQ(U8(path::JoinW(W(c.a), W(c.b))), c.expected) << c.a << " + " << c.b;
        EXPECT_EQ(Bytes(path::Join(String(c.a), String(c.b))), c.expected);
    }
    EXPECT_EQ(U8(path::JoinW(W("C:\\a"), W("b"), W("c.txt"))), "C:\\a\\b\\c.txt");
}

TEST(PathParts, FolderNameAndExtension) {
    // The extension is the index of its dot, or -1: in "C:\a\b.txt" the dot is character 6. A dot
    // in a folder name does not count. In a list split by ';' the folder comes from the first item
    // but the name and extension from the last, hence "C:\a" with "d.txt" and 17. A ';' inside
    // quotes does not split, and the quotes stay in the parts.
    struct Case {
        const char* path;
        const char* folder;
        const char* folderSlash;
        const char* name;
        int extension;
    } cases[] = {
        {"C:\\x.txt", "C:\\", "C:\\", "x.txt", 4},
        {"x.txt", "", "", "x.txt", 1},
        {"C:\\a\\b.txt", "C:\\a", "C:\\a\\", "b.txt", 6},
        {"C:x", "C:", "C:", "x", -1},
        {"C:\\a.b\\c", "C:\\a.b", "C:\\a.b\\", "c", -1},
        {"C:\\a\\b.txt;C:\\c\\d.txt", "C:\\a", "C:\\a\\", "d.txt", 17},
        {"\"C:\\a;b\\c.txt\"", "\"C:\\a;b", "\"C:\\a;b\\", "c.txt\"", 9},
        {"\\\\srv\\share\\f", "\\\\srv\\share", "\\\\srv\\share\\", "f", -1},
    };
    for (const Case& c : cases) {
        String p = W(c.path);
        EXPECT_EQ(U8(path::FolderW(p)), c.folder) << c.path;
        EXPECT_EQ(U8(path::FolderWithSlashW(p)), c.folderSlash) << c.path;
        EXPECT_EQ(U8(path::NameW(p)), c.name) << c.path;
        EXPECT_EQ(path::ExtensionPosW(p), c.extension) << c.path;
        EXPECT_EQ(Bytes(path::Folder(String(c.path))), c.folder) << c.path;
        EXPECT_EQ(path::ExtensionPos(String(c.path)), c.extension) << c.path;
    }
}

// Just the last extension is touched, so "b.tar.gz" becomes "b.tar". The new extension may be
// given with or without its dot, and replacing one on a name that has none adds it. AddExtensionW
// leaves a name that already has an extension alone.
TEST(PathParts, ExtensionEdits) {
    EXPECT_EQ(U8(path::RemoveExtensionW(W("C:\\a\\b.tar.gz"))), "C:\\a\\b.tar");
    EXPECT_EQ(U8(path::RemoveExtensionW(W("C:\\a.b\\c"))), "C:\\a.b\\c");
    EXPECT_EQ(U8(path::ReplaceExtensionW(W("C:\\a\\b.txt"), W("log"))), "C:\\a\\b.log");
    EXPECT_EQ(U8(path::ReplaceExtensionW(W("C:\\a\\b.txt"), W(".log"))), "C:\\a\\b.log");
    EXPECT_EQ(U8(path::ReplaceExtensionW(W("C:\\a\\b"), W("log"))), "C:\\a\\b.log");
    EXPECT_EQ(U8(path::AddExtensionW(W("C:\\a\\b.txt"), W("log"))), "C:\\a\\b.txt");
    EXPECT_EQ(U8(path::AddExtensionW(W("C:\\a.d\\b"), W("log"))), "C:\\a.d\\b.log");
    String name, ext;
    path::SplitExtensionW(W("C:\\a\\b.txt"), &name, &ext);
    EXPECT_EQ(U8(name), "C:\\a\\b");
    EXPECT_EQ(U8(ext), "txt");
    // What remains keeps its final backslash or drive colon, so a new name can be appended
    // directly.
    EXPECT_EQ(U8(path::RemoveLastPartW(W("C:\\a\\b.txt"))), "C:\\a\\");
    EXPECT_EQ(U8(path::RemoveLastPartW(W("C:b.txt"))), "C:");
    EXPECT_EQ(U8(path::RemoveLastPartW(W("b.txt"))), "");
}

// A trailing backslash is not a level of its own: "C:\a\b\" climbs to "C:\a" just as "C:\a\b"
// does. A drive root, a lone backslash, a single relative name and an empty path have no parent.
TEST(PathParent, ClimbsToTheRootAndStops) {
    const Pair cases[] = {
        {"C:\\a\\b", nullptr, "C:\\a"},   {"C:\\a\\b\\", nullptr, "C:\\a"},
        {"C:\\a", nullptr, "C:\\"},       {"C:\\", nullptr, nullptr},
        {"\\", nullptr, nullptr},         {"\\a", nullptr, "\\"},
        {"\\\\srv\\share", nullptr, "\\\\srv"}, {"a\\b", nullptr, "a"},
        {"a", nullptr, nullptr},          {"", nullptr, nullptr},
    };
    for (const Pair& c : cases) {
        // The preset text shows that a refused call leaves the output as it was.
        String parent = W("unchanged");
        bool ok = path::ParentW(W(c.a), parent);
        EXPECT_EQ(ok, c.expected != nullptr) << c.a;
        EXPECT_EQ(U8(parent), c.expected ? c.expected : "unchanged") << c.a;
    }
}

// Each leading ".." removes one folder of the base: "..\..\x" in "C:\a\b\c" drops c and b and
// gives "C:\a\x". Steps beyond the root are kept as text, so three of them in "C:\a" leave
// "C:\..\..\x". "D:x" takes the folder of the base but keeps its own drive. A base must be
// absolute unless kCompleteAnyBase is given, and "\x" fails on a network base, which has no drive
// to supply.
TEST(PathComplete, RelativeAgainstBase) {
    struct Case {
        const char* path;
        const char* base;
        int options;
        const char* expected;  // null: the call fails
    } cases[] = {
        {"..\\..\\x", "C:\\a\\b\\c", 0, "C:\\a\\x"},
        {"\\x", "C:\\a", 0, "C:\\x"},
        {"x", "C:\\a", 0, "C:\\a\\x"},
        {"x", "C:\\", 0, "C:\\x"},
        {"  y\\z ", " C:\\a ", 0, "C:\\a\\y\\z"},
        {"D:\\x", "C:\\a", 0, "D:\\x"},
        {"D:x", "C:\\a", 0, "D:\\a\\x"},
        {"\\\\srv\\s\\x", "C:\\a", 0, "\\\\srv\\s\\x"},
        {"..\\..\\..\\x", "C:\\a", 0, "C:\\..\\..\\x"},
        {"x", "a\\b", 0, nullptr},
        {"x", "a\\b", path::kCompleteAnyBase, "a\\b\\x"},
        {"\\x", "\\\\srv\\share", 0, nullptr},
        {"", "C:\\a", 0, nullptr},
        {"x", "", 0, nullptr},
    };
    for (const Case& c : cases) {
        String out = W("unchanged");
        bool ok = path::CompleteW(W(c.path), W(c.base), out, c.options);
        EXPECT_EQ(ok, c.expected != nullptr) << c.path << " in " << c.base;
        // After a failure only the return value is checked, so callers should not rely on what out
        // then holds.
        if (c.expected) {
            EXPECT_EQ(U8(out), c.expected) << c.path << " in " << c.base;
        }
    }
}

// Leading blanks and the '|' marker are skipped before the test. "C:x" and "\x" are not absolute,
// since the first depends on a current folder and the second on a current drive.
TEST(PathTests, AbsoluteAndDrive) {
    EXPECT_TRUE(path::IsAbsoluteW(W("C:\\x")));
    EXPECT_TRUE(path::IsAbsoluteW(W("  \\\\srv\\x")));
    EXPECT_TRUE(path::IsAbsolute(String("|C:\\x")));
    EXPECT_FALSE(path::IsAbsoluteW(W("C:x")));
    EXPECT_FALSE(path::IsAbsoluteW(W("\\x")));
    EXPECT_FALSE(path::IsAbsoluteW(W("x\\y")));
    // The letter comes back in upper case. The second argument is returned for a path without a
    // drive.
    EXPECT_EQ(path::DriveLetterW(W("d:\\x")), (wchar16)'D');
    EXPECT_EQ(path::DriveLetterW(W("\\\\srv"), 'C'), (wchar16)'C');
    EXPECT_EQ(path::DriveLetter(String("|e:\\x")), 'E');
}

// A number in parentheses at the end of the name is replaced, so "b(2)" with 3 gives "b(3)" and
// not "b(2)(3)". "(x)" and "()" hold no number and stay as part of the name. In "C:\a.d\b" the dot
// belongs to the folder, so the number goes at the very end.
TEST(PathUnique, NumberBeforeTheExtension) {
    const Pair cases[] = {
        {"C:\\a\\b.txt", "2", "C:\\a\\b(2).txt"},
        {"C:\\a\\b(2).txt", "3", "C:\\a\\b(3).txt"},
        {"C:\\a\\b(x).txt", "2", "C:\\a\\b(x)(2).txt"},
        {"C:\\a.d\\b", "7", "C:\\a.d\\b(7)"},
        {"C:\\a\\b().txt", "2", "C:\\a\\b()(2).txt"},
    };
    for (const Pair& c : cases) {
        EXPECT_EQ(U8(path::WithNumberW(W(c.a), atoi(c.b))), c.expected) << c.a;
    }
}

// A colon is accepted just after a drive letter, which rules out "1:b" and "C:a:b", and a double
// backslash just at the start. Quotes must enclose the whole, non-empty name. Allowing the star
// alone still refuses '?'. Trimming happens before the test for emptiness, so " \r\n" fails.
TEST(PathNames, Validation) {
    struct Case {
        const char* name;
        int options;
        bool valid;
    } cases[] = {
        {"1:b", 0, false},          {"C:\\a\\b", 0, true},
        {"x\\\\y", 0, false},       {"\\\\srv\\x", 0, true},
        {"*.txt", 0, false},        {"*.txt", path::kNameAllowStar, true},
        {"*.txt", path::kNameAllowWildcards, true},
        {"?.txt", path::kNameAllowStar, false},
        {"?.txt", path::kNameAllowWildcards, true},
        {"\"C:\\a b\"", 0, true},   {"a\"b", 0, false},
        {"a;b", 0, false},          {"a|b", 0, false},
        {"a/b", 0, false},          {"C:a:b", 0, false},
        {"", 0, false},             {" \r\n", path::kNameTrim, false},
        {" name.txt\r\n", path::kNameTrim, true},
        {"\"\"", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path::IsValidNameW(W(c.name), c.options), c.valid) << c.name;
    }
}

// "." and ".." are matched as whole names, so "..." and ".hidden" are ordinary ones.
TEST(PathNames, NamesAListingNeverReports) {
    const char* unlisted[] = {"", ".", "..", "a*b", "a?b", "a;b", "a|b", "a\\b", "a\"b"};
    for (const char* name : unlisted) {
        EXPECT_TRUE(IsUnlistedName(W(name))) << name;
    }
    for (const char* name : {"...", "a.b", ".hidden", "x y"}) {
        EXPECT_FALSE(IsUnlistedName(W(name))) << name;
    }
}

TEST(NarrowPaths, AnsiWhenItFitsElseUtf8) {
    // The host's ANSI code page is 1252, and so is Wine's in an English locale.
    if (platform::AnsiCodePage() != 1252) {
        GTEST_SKIP() << "needs the ANSI code page 1252";
    }
    String wide = W("C:\\\xC3\x9C");  // C:\Ü
    String narrow = path::WideToNarrow(wide);
    EXPECT_EQ(Bytes(narrow), "C:\\\xDC");
    EXPECT_EQ(U8(path::NarrowToWide(narrow)), U8(wide));

    // This character is not in code page 1252, so the result switches to marked UTF-8 instead of
    // losing it.
    String cjk = W("C:\\\xE6\x97\xA5");  // C:\日
    String utf8 = path::WideToNarrow(cjk);
    EXPECT_EQ(Bytes(utf8), "|C:\\\xE6\x97\xA5");
    EXPECT_EQ(U8(path::NarrowToWide(utf8)), U8(cjk));

    // With kNoCodePage the ANSI form is not used even for a character that would fit it. Pure
    // ASCII still gets no marker, since its bytes are the same in both forms.
    EXPECT_EQ(Bytes(path::WideToNarrow(wide, path::kNoCodePage)), "|C:\\\xC3\x9C");
    EXPECT_EQ(Bytes(path::WideToNarrow(W("C:\\plain"), path::kNoCodePage)), "C:\\plain");
}

// A file name may hold a lone surrogate: its narrow form must still name that
// file, not one with U+FFFD in its place.
TEST(NarrowPaths, EveryUtf16NameComesBackWhole) {
    // A lone surrogate is encoded as three bytes like any other 16-bit unit: D800 becomes ED A0
    // 80. A proper pair becomes one four-byte character. Some literals are split before "b"
    // because a hex escape would otherwise swallow it as another digit.
    const struct {
        std::u16string wide;
        const char* utf8;  // after the '|'
    } cases[] = {
        {u"C:\\a\xD800.txt", "C:\\a\xED\xA0\x80.txt"},   // lone high surrogate
        {u"C:\\\xDFFF" u"b", "C:\\\xED\xBF\xBF" "b"},            // lone low surrogate
        {u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},      // reversed pair: two lone ones
        {u"C:\\\xD83D\xDE00", "C:\\\xF0\x9F\x98\x80"},       // a pair: plain UTF-8
        {u"C:\\\x65E5\xFFFD", "C:\\\xE6\x97\xA5\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        String wide;
        // The units are copied by count, so no UTF-8 decoding takes part in building the input.
        wide.AssignW(reinterpret_cast<const wchar16*>(c.wide.data()), int(c.wide.size()));
        String narrow = path::WideToNarrow(wide);
        EXPECT_EQ(Bytes(narrow), std::string("|") + c.utf8);
        String back = path::NarrowToWide(narrow);
        EXPECT_TRUE(back == wide) << c.utf8;
        // The operations on narrow paths keep it too.
        String joined = path::NarrowToWide(path::Join(String("D:\\x"), narrow));
        EXPECT_TRUE(joined.EndsWithW(wide.WStr())) << c.utf8;
    }
    // Bytes that are no UTF-8 still read as U+FFFD, as the system reads them.
    const struct {
        const char* bytes;
        std::u16string wide;
    } damaged[] = {
        {"|a\xFF" "b", u"a\xFFFD" u"b"}, {"|\xC0\x80", u"\xFFFD\xFFFD"}, {"|\xE6\x97", u"\xFFFD\xFFFD"},
        {"|\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
    };
    // The damaged cases give one U+FFFD for each bad byte: the truncated "E6 97" gives two, and F4
    // 90 80 80, which lies beyond U+10FFFF, gives four.
    for (const auto& d : damaged) {
        String back = path::NarrowToWide(String(d.bytes));
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(back.WStr()), back.WLen()), d.wide) << d.bytes;
    }
}

TEST(NarrowPaths, OperationsKeepTheUtf8Form) {
    if (platform::AnsiCodePage() != 1252) {
        GTEST_SKIP() << "needs the ANSI code page 1252";
    }
    String folder("|C:\\\xE6\x97\xA5");
    // One marked operand makes the whole result UTF-8, so the ANSI byte DC is re-encoded as C3 9C.
    // Copying it unchanged would leave invalid UTF-8 behind the marker.
    EXPECT_EQ(Bytes(path::Join(folder, String("\xDC.txt"))), "|C:\\\xE6\x97\xA5\\\xC3\x9C.txt");
    EXPECT_EQ(Bytes(path::Folder(String("|C:\\\xE6\x97\xA5\\x.txt"))), "|C:\\\xE6\x97\xA5");
    EXPECT_EQ(Bytes(path::Name(String("|C:\\\xE6\x97\xA5\\x.txt"))), "|x.txt");
    // The position counts bytes and includes the marker: '|' is 0, the three-byte character takes
    // 4 to 6, and the dot is at 9.
    EXPECT_EQ(path::ExtensionPos(String("|C:\\\xE6\x97\xA5\\x.txt")), 9);
    // An empty result carries no marker, so it still tests as empty.
    EXPECT_EQ(Bytes(path::Folder(String("|x.txt"))), "");
    EXPECT_EQ(Bytes(path::Join(String("C:\\a"), String("\xDC"))), "C:\\a\\\xDC");
    String parent;
    ASSERT_TRUE(path::Parent(String("|C:\\\xE6\x97\xA5\\x"), parent));
    EXPECT_EQ(Bytes(parent), "|C:\\\xE6\x97\xA5");
}

} // namespace

/*
 * Checks the path functions that consult the system, using real files in a scratch folder and a
 * real environment variable. Files are written before the calls that look for them, because short
 * names and taken names exist only on disk. Paths that do not exist are passed too, to fix what
 * comes back when the system has no answer.
 */
#include "base/path.h"

#include "tests/unit/base/path_test_util.h"
#include "tests/unit/base/scratch_folder_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(PathSystem, LongAndShortNames) {
    ScratchFolder scratch;
    String longName = scratch.Write(L"A rather long folder name\\Some long file name.text", "x");
    String shortName = path::ShortNameW(longName);
    EXPECT_EQ(path::NameW(shortName).FindCharW(' '), -1) << U8(shortName);
    // The comparison ignores case because the two spellings may differ in it.
    EXPECT_TRUE(path::LongNameW(shortName).EqualsIW(longName.WStr())) << U8(shortName);
    // A missing file has no other name to find, so both functions return the path as given.
    String missing = scratch.Path(L"not here at all.txt");
    EXPECT_EQ(U8(path::ShortNameW(missing)), U8(missing));
    EXPECT_EQ(U8(path::LongNameW(missing)), U8(missing));
}

// Two spellings of one folder compare equal; a path without a short-name
// part is taken as it stands, without asking the system.
TEST(PathSystem, ComparableFolders) {
    ScratchFolder scratch;
    String longFolder = scratch.Path(L"A rather long folder name");
    scratch.Write(L"A rather long folder name\\x.txt", "x");
    String shortFolder = path::ShortNameW(longFolder);
    // Without a real short name the comparison below would prove nothing, so the test stops here.
    ASSERT_GE(shortFolder.FindCharW('~'), 0) << U8(shortFolder);
    shortFolder.AppendW(WSTR("\\"));
    EXPECT_TRUE(path::ComparableFolderW(shortFolder).EqualsIW(longFolder.WStr())) << U8(shortFolder);
    // Forward slashes are turned and trailing separators dropped, but "C:\" keeps its own, since
    // "C:" means the drive's current folder.
    EXPECT_EQ(U8(path::ComparableFolderW(W("C:/Some Where\\\\"))), "C:\\Some Where");
    EXPECT_EQ(U8(path::ComparableFolderW(W("C:\\"))), "C:\\");
    String missing = scratch.Path(L"not here\\");
    EXPECT_EQ(U8(path::ComparableFolderW(missing)), U8(scratch.Path(L"not here")));
}

TEST(PathSystem, EnvironmentExpansion) {
    SetEnvironmentVariableW(L"KH_PATH_TEST", L"C:\\kh");
    // An unset variable stays in the text, percent signs included.
    EXPECT_EQ(U8(path::ExpandEnvironmentW(W("%KH_PATH_TEST%\\x;%KH_UNSET_VAR%"))),
              "C:\\kh\\x;%KH_UNSET_VAR%");
    EXPECT_EQ(Bytes(path::ExpandEnvironment(String("%KH_PATH_TEST%\\\xDC"))), "C:\\kh\\\xDC");
    EXPECT_EQ(Bytes(path::ExpandEnvironment(String("|%KH_PATH_TEST%\\\xE6\x97\xA5"))),
              "|C:\\kh\\\xE6\x97\xA5");
    // A null value deletes the variable, so later tests in this process do not see it.
    SetEnvironmentVariableW(L"KH_PATH_TEST", nullptr);
}

TEST(PathSystem, MakeUniqueCountsPastTakenNames) {
    ScratchFolder scratch;
    String free = scratch.Path(L"report.txt");
    EXPECT_EQ(U8(path::MakeUniqueW(free)), U8(free));
    scratch.Write(L"report.txt", "x");
    scratch.Write(L"report(1).txt", "x");
    scratch.Write(L"report(2).txt", "x");
    EXPECT_EQ(U8(path::MakeUniqueW(free)), U8(scratch.Path(L"report(3).txt")));
    // The number already in the name is counted up, giving "report(3).txt" and not
    // "report(2)(1).txt".
    EXPECT_EQ(U8(path::MakeUniqueW(scratch.Path(L"report(2).txt"))),
              U8(scratch.Path(L"report(3).txt")));
    // A folder makes a name taken just as a file does.
    CreateDirectoryW(scratch.Path(L"folder").WStr(), nullptr);
    EXPECT_EQ(U8(path::MakeUniqueW(scratch.Path(L"folder"))), U8(scratch.Path(L"folder(1)")));
}

} // namespace

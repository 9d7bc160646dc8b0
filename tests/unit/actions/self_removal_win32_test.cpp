#include "actions/self_removal.h"

#include <gtest/gtest.h>

#include "base/path.h"
#include "tests/unit/base/scratch_folder_win32.h"

#include <string>

namespace {

std::wstring Script(const wchar_t* installDir, const wchar_t* subdir) {
    String script = BuildSelfRemovalScript(String(L"C:\\App\\u\\Uninstall.exe"), String(installDir), String(subdir),
                                           String(L"C:\\T\\KHB1.tmp\\delunins.bat"), String(L"C:\\T\\KHB1.tmp"));
    return std::wstring(script.WStr(), script.WLen());
}

TEST(SelfRemovalScript, WaitsForTheProgramThenRemovesTheFoldersDeepestFirst) {
    std::wstring script = Script(L"C:\\App", L"a\\b");
    // Failed deletes 1 to 20 repeat at once, 21 to 300 first wait a second in CHOICE, and the
    // 301st gives up and goes on to the folders.
    const wchar_t* expected =
        L"set KH_SELF_REMOVAL_TRIES=0\r\n"
        L":Repeat\r\n"
        L"del \"C:\\App\\u\\Uninstall.exe\"\r\n"
        L"if exist \"C:\\App\\u\\Uninstall.exe\" goto Retry\r\n"
        L"goto Removed\r\n"
        L":Retry\r\n"
        L"set /a KH_SELF_REMOVAL_TRIES+=1\r\n"
        L"if %KH_SELF_REMOVAL_TRIES% GTR 300 goto Removed\r\n"
        L"if %KH_SELF_REMOVAL_TRIES% GTR 20 CHOICE /T 1 /D Y >nul\r\n"
        L"goto Repeat\r\n"
        L":Removed\r\n"
        L"CHOICE /T 3 /D Y\r\n"
        L"rd \"C:\\App\\a\\b\"\r\n"
        L"rd \"C:\\App\\a\"\r\n"
        L"rd \"C:\\App\"\r\n";
    ASSERT_EQ(script.compare(0, wcslen(expected), expected), 0) << std::string(script.begin(), script.end());
    // The batch goes last, and its private folder after it.
    size_t del = script.find(L"del \"C:\\T\\KHB1.tmp\\delunins.bat\"");
    ASSERT_NE(del, std::wstring::npos);
    EXPECT_NE(script.find(L"SET \"KH_SELF_REMOVAL_FOLDER=C:\\T\\KHB1.tmp\"\r\n"), std::wstring::npos);
    // Searching from del onwards makes the order part of the check.
    EXPECT_NE(script.find(L"rd \"%%KH_SELF_REMOVAL_FOLDER%%\"", del), std::wstring::npos);
    EXPECT_EQ(script.find(L"@echo off"), std::wstring::npos);
}

TEST(SelfRemovalScript, FolderNamesCannotBecomeCommands) {
    // Quotes keep & and ^ literal, but a batch expands %PATH% even inside quotes, so each percent
    // sign must be doubled.
    std::wstring script = Script(L"C:\\Tom & Jerry %PATH% ^x", L"");
    EXPECT_NE(script.find(L"rd \"C:\\Tom & Jerry %%PATH%% ^x\"\r\n"), std::wstring::npos);
    // Without a subfolder only the installation folder is removed.
    EXPECT_EQ(script.find(L"rd \"C:\\Tom & Jerry %%PATH%% ^x\\"), std::wstring::npos);
}

TEST(SelfRemovalScript, AtMostFiftyFolderLines) {
    std::wstring deep;
    for (int i = 0; i < 60; ++i) deep += L"d\\";
    std::wstring script = Script(L"C:\\App", deep.c_str());
    size_t lines = 0;
    // The installation folder's own line has no backslash after App and is not counted, so the 50
    // are subfolders out of 60.
    for (size_t pos = script.find(L"rd \"C:\\App\\"); pos != std::wstring::npos; pos = script.find(L"rd \"C:\\App\\", pos + 1))
        ++lines;
    EXPECT_EQ(lines, 50u);
}

TEST(SelfRemovalTarget, OnlyAProgramInTheUninstallFolder) {
    struct Case {
        const wchar_t* registered;
        const wchar_t* own;
        const wchar_t* expected;
    };
    const wchar_t* folder = L"C:\\App\\u";
    const Case cases[] = {
        // The registered uninstaller running itself.
        {L"C:\\App\\u\\Uninstall.exe", L"C:\\App\\u\\Uninstall.exe", L"C:\\App\\u\\Uninstall.exe"},
        // The downloaded installer started with /u: stays; the uninstaller goes.
        {L"C:\\App\\u\\Uninstall.exe", L"C:\\Downloads\\setup.exe", L"C:\\App\\u\\Uninstall.exe"},
        // Spelling of the folder does not matter.
        {L"c:\\APP\\U\\Uninstall.exe", L"C:\\Downloads\\setup.exe", L"c:\\APP\\U\\Uninstall.exe"},
        // A key without a command: the running program when it is the uninstaller.
        {L"", L"C:\\App\\u\\Uninstall.exe", L"C:\\App\\u\\Uninstall.exe"},
        // A command naming a program elsewhere is never deleted.
        {L"C:\\Windows\\notepad.exe", L"C:\\Downloads\\setup.exe", L""},
        {L"C:\\App\\u\\sub\\Uninstall.exe", L"C:\\App\\setup.exe", L""},
        {L"", L"C:\\Downloads\\setup.exe", L""},
    };
    for (const Case& c : cases) {
        String target = SelfRemovalTarget(String(c.registered), String(c.own), String(folder));
        EXPECT_EQ(std::wstring(target.WStr(), target.WLen()), std::wstring(c.expected)) << c.registered << " / " << c.own;
    }
    EXPECT_TRUE(SelfRemovalTarget(String(L"C:\\App\\u\\Uninstall.exe"), String(L""), String(L"")).IsEmpty());
}

}  // namespace

// A folder outside ASCII: the batch names it by its short name, which the
// interpreter reads the same whatever code page it decodes the batch in.
TEST(SelfRemovalScript, FoldersOutsideAsciiByTheirShortNames) {
    ScratchFolder scratch;
    scratch.Write(L"Prod\u00FCct \u0101\\marker", "");  // Write makes one folder level
    const String uninstaller = scratch.Write(L"Prod\u00FCct \u0101\\u\\Uninstall.exe", "MZ");
    const String installDir = scratch.Path(L"Prod\u00FCct \u0101");
    const String batch = scratch.Write(L"J\u00F6rg\\delunins.bat", "");
    String script = BuildSelfRemovalScript(uninstaller, installDir, String(L"u"), batch,
                                           scratch.Path(L"J\u00F6rg"));
    String shown;
    script.ToNarrow(shown, 65001, nullptr);
    ASSERT_TRUE(script.IsAsciiW()) << shown.CStr();
    std::wstring text(script.WStr(), script.WLen());
    for (const String& named : {uninstaller, installDir, batch}) {
        const String shortName = path::ShortNameW(named);
        EXPECT_NE(text.find(std::wstring(L"\"") + std::wstring(shortName.WStr(), shortName.WLen()) + L"\""),
                  std::wstring::npos);
    }
}

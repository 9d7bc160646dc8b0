/*
 * Expands %Name% variables in wide and narrow text and compares the results with fixed strings or
 * with the folders the system reports. Session gives each test the same installation values, which
 * a test then changes to reach an edge case. Expansion has two steps: the built-in table, in its
 * order, and then the process environment; names known to neither stay as written. The tests run
 * on Windows and expect code page 1252 as the ANSI code page.
 */
#include "package/folder_variables.h"

#include <gtest/gtest.h>

#include "base/folders.h"
#include "base/path.h"
#include "base/sysinfo.h"

namespace {

// Code page 0 is the ANSI code page of the machine, so the texts passed here are plain ASCII;
// values outside it are set from wide literals instead.
void Set(String& wide, const char* text) { String(text).ToWide(wide, 0); }

// Leaves sharedDirW, product64 and startMenuAllUsers at their defaults; tests that need them set
// them on their own copy.
FolderVariables Session() {
    FolderVariables v;
    Set(v.installDirW, "C:\\Program Files\\Demo");
    Set(v.productNameW, "Demo");
    Set(v.versionW, "2.1.0");
    Set(v.oldVersionW, "1.4.2");
    Set(v.uninstallDirW, "C:\\Program Files\\Demo\\uninstall");
    Set(v.startMenuFolderW, "Demo Co");
    v.installerPathW = String(L"D:\\dist\\setup.exe");
    return v;
}

String ExpandedW(const FolderVariables& v, const wchar_t* text) {
    String s(text);
    v.ExpandW(s);
    return s;
}

String ExpandedA(const FolderVariables& v, const char* text) {
    String s(text);
    v.Expand(s);
    return s;
}

TEST(FolderVariables, SessionValuesBothForms) {
    const FolderVariables v = Session();
    // The two drive variables differ in form: %INSTALLDRIVE% gives "C:" with its colon,
    // %InstallerDrive% gives a bare "D". Names match in any case, and a percent sign that opens no
    // known name is kept.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%InstallDir%\\bin", "C:\\Program Files\\Demo\\bin"},
        {"%installdir%\\bin", "C:\\Program Files\\Demo\\bin"},
        {"%INSTALLDRIVE%", "C:"},
        {"%InstallerDrive%|%InstallerDir%|%InstallerFilename%", "D|D:\\dist|setup.exe"},
        {"%InstallerFilepath%", "D:\\dist\\setup.exe"},
        {"%OldVersion% %OldVersionMajor% %OldVersionMinor%", "1.4.2 1 4"},
        {"%ProductName% %Version%", "Demo 2.1.0"},
        {"%UninstallDir%", "C:\\Program Files\\Demo\\uninstall"},
        {"%NotAVariable% stays", "%NotAVariable% stays"},
        {"100%", "100%"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(ExpandedA(v, c.text).CStr(), c.expected) << c.text;
        String wide, narrow;
        String(c.text).ToWide(wide, 0);
        v.ExpandW(wide);
        wide.ToNarrow(narrow, 0);
        EXPECT_STREQ(narrow.CStr(), c.expected) << c.text;
    }
}

TEST(FolderVariables, EdgeCasesOfSessionValues) {
    FolderVariables v = Session();
    // A network path has no drive letter, so the drive is empty. A version without a dot has a
    // major part and an empty minor part, and an empty version leaves both empty instead of
    // leaving the variable name in the text.
    Set(v.installDirW, "\\\\server\\share\\Demo");
    Set(v.oldVersionW, "7");
    EXPECT_STREQ(ExpandedA(v, "[%InstallDrive%][%OldVersionMajor%][%OldVersionMinor%]").CStr(),
                 "[][7][]");
    Set(v.oldVersionW, "");
    EXPECT_STREQ(ExpandedA(v, "[%OldVersion%][%OldVersionMajor%]").CStr(), "[][]");
}

// Narrow text expands through UTF-16 and comes back as one narrow path:
// ANSI while the code page holds it, else '|' + UTF-8 for the whole text,
// never a '|' inside it.
TEST(FolderVariables, NonAsciiFoldersInNarrowText) {
    FolderVariables v = Session();
    v.installerPathW = String(L"D:\\\u00DCber\\setup.exe");
    Set(v.installDirW, "C:\\Prod");
    v.installDirW.AppendW(L"\u0101ct");  // outside code page 1252
    // The literals are split after \xDC and \x81 because a hex escape takes every hex digit that
    // follows: "\xDCber" would read b and e as part of the number. In the last row the directory
    // lies outside the code page but the expanded text is just "C:", so no '|' appears.
    const struct {
        const char* text;      // ANSI, or '|' + UTF-8 as the builder writes paths
        const char* expected;
    } cases[] = {
        {"%InstallerDir%", "D:\\\xDC" "ber"},
        {"\"%InstallerDir%\\app.exe\" /x", "\"D:\\\xDC" "ber\\app.exe\" /x"},
        {"%InstallDir%\\Daten f\xFCr\\", "|C:\\Prod\xC4\x81" "ct\\Daten f\xC3\xBC" "r\\"},
        {"|%InstallDir%\\Caf\xC3\xA9.lnk", "|C:\\Prod\xC4\x81" "ct\\Caf\xC3\xA9.lnk"},
        {"\"%InstallDir%\\setup.exe\" /modify", "|\"C:\\Prod\xC4\x81" "ct\\setup.exe\" /modify"},
        {"%InstallDrive%", "C:"},
    };
    for (const auto& c : cases) EXPECT_STREQ(ExpandedA(v, c.text).CStr(), c.expected) << c.text;
    EXPECT_TRUE(ExpandedW(v, L"%InstallerDir%").EqualsW(L"D:\\\u00DCber"));
}

// Every variable, with session values outside ASCII: the narrow text comes
// back as the same path the wide expansion gives.
TEST(FolderVariables, NarrowAndWideAgreeForEveryVariable) {
    FolderVariables v = Session();
    v.installerPathW = String(L"D:\\J\u00F6rg\\setup.exe");
    v.installDirW = String(L"C:\\Prod\u00FCct \u0101");
    v.productNameW = String(L"Caf\u00E9 \u0101");
    v.sharedDirW = String(L"C:\\Geteilt \u0101");
    v.uninstallDirW = String(L"C:\\Prod\u00FCct \u0101\\u");
    v.startMenuFolderW = String(L"Men\u00FC");
    for (int i = 0; i < FolderVariables::kCount; ++i) {
        String name(FolderVariables::kNames[i]);
        for (const char* form : {"%s\\f\xFCr.txt", "\"%s\\x.exe\" /y"}) {
            String narrow;
            narrow.Format(form, name.CStr());
            // The wide copy has to be made before Expand, which overwrites narrow with its result.
            String wide = path::NarrowToWide(narrow);
            v.Expand(narrow);
            v.ExpandW(wide);
            EXPECT_TRUE(path::NarrowToWide(narrow).Equals(wide)) << narrow.CStr();
            // The search starts at index 1, so the one '|' that marks the whole text as UTF-8 is
            // allowed and a second one, brought in by a value, is not.
            EXPECT_LT(narrow.FindChar('|', 1), 0) << narrow.CStr();
        }
    }
}

// Replacement runs in table order: a value naming a later variable is
// expanded again, one naming an earlier variable is not.
TEST(FolderVariables, TableOrderDecidesReexpansion) {
    FolderVariables v = Session();
    // %Version% comes after %ProductName% in the table and is still replaced when it appears;
    // %AppDataDir% comes before it, its turn is over, and it stays as text.
    Set(v.productNameW, "%Version%+%AppDataDir%");
    EXPECT_STREQ(ExpandedA(v, "%ProductName%").CStr(), "2.1.0+%AppDataDir%");
    EXPECT_TRUE(ExpandedW(v, L"%ProductName%").EqualsW(L"2.1.0+%AppDataDir%"));
}

TEST(FolderVariables, RealFoldersOfThePrefix) {
    const FolderVariables v = Session();
    const String p32 = ExpandedW(v, L"%ProgramsDir32%");
    const String p64 = ExpandedW(v, L"%ProgramsDir64%");
    const String c32 = ExpandedW(v, L"%CommonDir32%");
    const String c64 = ExpandedW(v, L"%CommonDir64%");
    EXPECT_TRUE(p32.Equals(FolderPath(SpecialFolder::ProgramFiles, kFolderView32)));
    // A 64-bit system has separate program folders for the two widths; a 32-bit system gives the
    // same folder for both. %ProgramsDir% without a number follows product64, not the system.
    EXPECT_EQ(p32.Equals(p64), !Is64BitSystem());
    EXPECT_EQ(c32.Equals(c64), !Is64BitSystem());
    EXPECT_TRUE(ExpandedW(v, L"%ProgramsDir%").Equals(p32));
    FolderVariables v64 = Session();
    v64.product64 = true;
    EXPECT_TRUE(ExpandedW(v64, L"%ProgramsDir%").Equals(p64));
    EXPECT_TRUE(ExpandedW(v64, L"%CommonDir%").Equals(c64));
    EXPECT_TRUE(ExpandedW(v, L"%Bits%").EqualsW(Is64BitSystem() ? L"64" : L"32"));
    EXPECT_TRUE(ExpandedW(v, L"%WinDir%").Equals(FolderPath(SpecialFolder::Windows)));
    EXPECT_TRUE(ExpandedW(v, L"%SystemDir%").Equals(FolderPath(SpecialFolder::System)));
    EXPECT_TRUE(ExpandedW(v, L"%Temp%").Equals(FolderPath(SpecialFolder::Temp)));
    // The chosen Start menu folder is the user's Programs folder plus the session's folder name;
    // with startMenuAllUsers it starts from the common one.
    String chosen = FolderPath(SpecialFolder::Programs);
    chosen.AppendW(L"\\Demo Co");
    EXPECT_TRUE(ExpandedW(v, L"%StartMenuChosen%").Equals(chosen));
    FolderVariables all = Session();
    all.startMenuAllUsers = true;
    String common = FolderPath(SpecialFolder::CommonPrograms);
    common.AppendW(L"\\Demo Co");
    EXPECT_TRUE(ExpandedW(all, L"%StartMenuChosen%").Equals(common));
    // Every variable gives something except the ones the session leaves empty.
    for (int i = 0; i < FolderVariables::kCount; ++i) {
        if (i == 30) continue;  // %SharedDir% is not set here
        EXPECT_GT(v.ValueW(i).WLen(), 0) << FolderVariables::kNames[i];
    }
}

TEST(FolderVariables, EnvironmentStep) {
    const FolderVariables v = Session();
    SetEnvironmentVariableW(L"KH_VAR_TEST", L"env-value");
    EXPECT_TRUE(ExpandedW(v, L"%KH_VAR_TEST%\\%NoSuchVariableKH%").EqualsW(
        L"env-value\\%NoSuchVariableKH%"));
    EXPECT_STREQ(ExpandedA(v, "%kh_var_test%").CStr(), "env-value");

    // Too long for the environment step: left as the variable step left it.
    String longText;
    // 32000 characters plus the 13 of the name are past the limit of the environment step, so the
    // text stays whole and is not cut. The 31013 characters of the second text still fit, and its
    // name is replaced.
    longText.FillW(L'a', 32000);
    longText.AppendW(L"%KH_VAR_TEST%");
    String copy(longText);
    v.ExpandW(copy);
    EXPECT_TRUE(copy.Equals(longText));
    String fits;
    fits.FillW(L'a', 31000);
    fits.AppendW(L"%KH_VAR_TEST%");
    v.ExpandW(fits);
    EXPECT_TRUE(fits.EndsWithW(L"aenv-value"));
    // A null value removes the variable, which belongs to the whole process and would otherwise be
    // seen by later tests. The checks above are EXPECT, not ASSERT, so a failed one still reaches
    // this line.
    SetEnvironmentVariableW(L"KH_VAR_TEST", nullptr);
}

// The order decides which values are expanded again, and a test above skips index 30 by number, so
// a name added in the middle of the table shows up here.
TEST(FolderVariables, NamesInTableOrder) {
    EXPECT_STREQ(FolderVariables::kNames[0], "%AppDataAllDir%");
    EXPECT_STREQ(FolderVariables::kNames[16], "%InstallDir%");
    EXPECT_STREQ(FolderVariables::kNames[34], "%StartMenuChosen%");
    EXPECT_STREQ(FolderVariables::kNames[42], "%WinDir%");
}

}  // namespace

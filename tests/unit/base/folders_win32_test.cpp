/*
 * Asks for the special folders of the machine the test runs on, so it mostly checks rules that
 * hold on different installations instead of fixed paths. The wide lookup is compared with its
 * narrow twin and with the registry lookups, and the 32-bit and 64-bit views are compared with
 * each other. The small helpers that read the environment and trim paths are called directly with
 * made-up values.
 */
#include "base/folders.h"

#include <gtest/gtest.h>

#include "base/sysinfo.h"

namespace {

bool IsFolder(const String& path) {
    // The failure value has its directory bit set too, so it must be ruled out before that bit is
    // tested.
    const DWORD a = GetFileAttributesW(path.WStr());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(SpecialFolders, EveryFolderHasAValue) {
    // ProgramFiles and CommonFiles are left out here because they depend on the view. The next
    // test covers them.
    const SpecialFolder all[] = {
        SpecialFolder::CommonAppData, SpecialFolder::AppData,        SpecialFolder::CommonDesktop,
        SpecialFolder::Desktop,       SpecialFolder::DevicePath,     SpecialFolder::CommonDocuments,
        SpecialFolder::Documents,     SpecialFolder::CommonFavorites, SpecialFolder::Favorites,
        SpecialFolder::Fonts,         SpecialFolder::WebRoot,        SpecialFolder::WebServer,
        SpecialFolder::Media,         SpecialFolder::CommonStartMenu, SpecialFolder::CommonPrograms,
        SpecialFolder::Programs,      SpecialFolder::StartMenu,      SpecialFolder::CommonStartup,
        SpecialFolder::Startup,       SpecialFolder::System,         SpecialFolder::System32Bit,
        SpecialFolder::Profile,       SpecialFolder::Temp,           SpecialFolder::Windows,
    };
    for (SpecialFolder f : all) {
        const String path = FolderPath(f);
        // Three characters is the length of a drive root such as C:\, the shortest full path.
        EXPECT_GT(path.WLen(), 2) << static_cast<int>(f);
        // Only a drive root may end in a backslash. Without it, C: would mean the current folder
        // of that drive.
        EXPECT_FALSE(path.EndsWithW(L"\\") && path.WLen() != 3) << static_cast<int>(f);
    }
    EXPECT_TRUE(FolderPath(SpecialFolder::WebServer).EqualsIW(L"c:\\Inetpub"));
    // The loop looks only at the text, since a folder such as Inetpub can have a path without
    // being on the disk. These two must really exist.
    EXPECT_TRUE(IsFolder(FolderPath(SpecialFolder::Windows)));
    EXPECT_TRUE(IsFolder(FolderPath(SpecialFolder::Temp)));
    String device = FolderPath(SpecialFolder::DevicePath);
    // The device path setting can hold several folders separated by semicolons and an unexpanded
    // variable. The result must be one folder with the variable replaced; -1 means not found.
    EXPECT_EQ(device.FindCharW(L';'), -1);
    EXPECT_EQ(device.FindW(L"%SystemRoot%", 0, kFindIgnoreCase), -1);
}

TEST(SpecialFolders, ProgramFilesByView) {
    const String v1 = FolderPath(SpecialFolder::ProgramFiles, kFolderView32);
    const String v2 = FolderPath(SpecialFolder::ProgramFiles, kFolderView64);
    const String v3 = FolderPath(SpecialFolder::ProgramFiles, kFolderViewNative);
    const String v4 = FolderPath(SpecialFolder::ProgramFiles, kFolderView64IfAny);
    const String c1 = FolderPath(SpecialFolder::CommonFiles, kFolderView32);
    const String c4 = FolderPath(SpecialFolder::CommonFiles, kFolderView64IfAny);
    EXPECT_TRUE(IsFolder(v1));
    EXPECT_TRUE(IsFolder(v4));
    // Holds on both kinds of system: where there is no 64-bit folder, both views fall back to the
    // same one.
    EXPECT_TRUE(v2.Equals(v4));
    if (Is64BitSystem()) {
        EXPECT_TRUE(v1.EndsWithW(L" (x86)"));
        EXPECT_FALSE(v4.EndsWithW(L" (x86)"));
        // The suffix may be on the Common Files folder itself or on the Program Files folder above
        // it, so both forms pass.
        EXPECT_TRUE(c1.EndsWithW(L"Common Files (x86)") || c1.EndsWithW(L"(x86)\\Common Files"));
        EXPECT_FALSE(c1.Equals(c4));
    } else {
        // A 32-bit system has one Program Files folder, so the four views must agree.
        EXPECT_TRUE(v1.Equals(v2) && v2.Equals(v3) && v3.Equals(v4));
        EXPECT_TRUE(c1.Equals(c4));
    }
}

// The registry steps that stand in for the shell on old systems give the
// same folders as the shell, in the view of this 32-bit process.
TEST(SpecialFolders, RegistryFallbacksAgreeWithTheShell) {
    // Case is ignored in these comparisons, since the registry and the shell may spell the same
    // folder differently.
    EXPECT_TRUE(folders::FromCurrentVersion(L"ProgramFilesDir")
                    .EqualsIW(FolderPath(SpecialFolder::ProgramFiles).WStr()));
    EXPECT_TRUE(folders::FromCurrentVersion(L"CommonFilesDir")
                    .EqualsIW(FolderPath(SpecialFolder::CommonFiles).WStr()));
    EXPECT_TRUE(folders::FromShellFolders(false, L"AppData")
                    .EqualsIW(FolderPath(SpecialFolder::AppData).WStr()));
}

TEST(SpecialFolders, NarrowTwinOfAsciiIsTheSameText) {
    const String wide = FolderPath(SpecialFolder::Windows);
    String narrow;
    // Plain ASCII has the same bytes in the ANSI code page and in UTF-8, so the two narrow texts
    // can be compared directly.
    wide.ToNarrow(narrow, 0);
    EXPECT_TRUE(FolderPathA(SpecialFolder::Windows).Equals(narrow));
}

TEST(SpecialFolders, EnvironmentAndTrimRules) {
    SetEnvironmentVariableW(L"KH_FOLDER_TEST", L"D:\\Data");
    EXPECT_TRUE(folders::FromEnvironment(L"KH_FOLDER_TEST").EqualsW(L"D:\\Data"));
    // A null value deletes the variable, and a variable that is not there reads as an empty text.
    // This also leaves the process environment as it was.
    SetEnvironmentVariableW(L"KH_FOLDER_TEST", nullptr);
    EXPECT_EQ(folders::FromEnvironment(L"KH_FOLDER_TEST").WLen(), 0);

    // A closing backslash is cut off unless the path is a drive root, and an empty text stays
    // empty.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"C:\\", L"C:\\"}, {L"D:\\Data\\", L"D:\\Data"}, {L"D:\\Data", L"D:\\Data"},
                 {L"", L""}};
    for (const auto& c : cases) {
        String f(c.in);
        folders::TrimRegistryFolder(&f);
        EXPECT_TRUE(f.EqualsW(c.out));
    }
    String startup(L"C:\\All\\Start Menu\\Programs\\Startup");
    // The separator goes together with the last part, unlike path::RemoveLastPartW, which keeps
    // it.
    folders::RemoveLastPart(&startup);
    EXPECT_TRUE(startup.EqualsW(L"C:\\All\\Start Menu\\Programs"));
    folders::RemoveLastPart(&startup);
    EXPECT_TRUE(startup.EqualsW(L"C:\\All\\Start Menu"));
}

TEST(SpecialFolders, BootDriveIsALetter) {
    const wchar_t letter = BootDriveLetter();
    // The letter comes in upper case.
    EXPECT_TRUE(letter >= L'A' && letter <= L'Z');
}

}  // namespace

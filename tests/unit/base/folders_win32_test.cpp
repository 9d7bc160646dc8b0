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

// One registry value set for a test and put back as it was afterwards.
class ScopedValue {
  public:
    ScopedValue(const wchar_t* key, const wchar_t* name) : name_(name) {
        DWORD size = sizeof(old_);
        had_ = RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, &type_, old_,
                            &size) == ERROR_SUCCESS;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle_, nullptr);
    }
    ~ScopedValue() {
        if (had_) RegSetValueExW(handle_, name_, 0, type_, (const BYTE*)old_, DWORD((lstrlenW(old_) + 1) * 2));
        else RegDeleteValueW(handle_, name_);
        RegCloseKey(handle_);
    }
    void Set(const wchar_t* data) {
        RegSetValueExW(handle_, name_, 0, REG_SZ, (const BYTE*)data, DWORD((lstrlenW(data) + 1) * 2));
    }

  private:
    const wchar_t* name_;
    HKEY handle_ = nullptr;
    bool had_ = false;
    DWORD type_ = REG_SZ;
    wchar_t old_[1024] = {};
};

// A fallback never gives an empty, relative or drive-relative folder: a join
// onto "D:" would name a folder relative to that drive's current folder.
TEST(SpecialFolders, WebFoldersAreAbsolute) {
    ScopedValue root(L"SOFTWARE\\Microsoft\\INetStp", L"PathWWWRoot");
    SetEnvironmentVariableW(L"KH_WEB_DRIVE", L"E:");
    const struct {
        const wchar_t* value;
        const wchar_t* webRoot;
        const wchar_t* webServer;
    } cases[] = {
        {L"D:\\Inetpub\\wwwroot", L"D:\\Inetpub\\wwwroot", L"D:\\Inetpub"},
        {L"D:\\wwwroot", L"D:\\wwwroot", L"D:\\"},
        {L"D:\\wwwroot\\", L"D:\\wwwroot", L"D:\\"},
        {L"%KH_WEB_DRIVE%\\web\\root", L"E:\\web\\root", L"E:\\web"},
        {L"\\\\server\\share\\www", L"\\\\server\\share\\www", L"\\\\server\\share"},
        {L"D:\\", L"D:\\", L"c:\\Inetpub"},               // a root has no parent
        {L"wwwroot", L"c:\\Inetpub\\wwwroot", L"c:\\Inetpub"},  // relative: the default
        {L"D:", L"c:\\Inetpub\\wwwroot", L"c:\\Inetpub"},
        {L"\\wwwroot", L"c:\\Inetpub\\wwwroot", L"c:\\Inetpub"},
    };
    for (const auto& c : cases) {
        root.Set(c.value);
        EXPECT_TRUE(FolderPath(SpecialFolder::WebRoot).EqualsW(c.webRoot)) << c.value;
        EXPECT_TRUE(FolderPath(SpecialFolder::WebServer).EqualsW(c.webServer)) << c.value;
    }
    SetEnvironmentVariableW(L"KH_WEB_DRIVE", nullptr);
}

TEST(SpecialFolders, DevicePathFallsBackToTheInfFolder) {
    ScopedValue device(L"Software\\Microsoft\\Windows\\CurrentVersion", L"DevicePath");
    String inf = FolderPath(SpecialFolder::Windows);
    inf.AppendW(L"\\INF");
    String expanded = FolderPath(SpecialFolder::Windows);
    expanded.AppendW(L"\\inf");
    const struct {
        const wchar_t* value;
        const String expected;
    } cases[] = {
        {L"%SystemRoot%\\inf;D:\\drivers", expanded},
        {L"D:\\drivers;%SystemRoot%\\inf", String(L"D:\\drivers")},
        {L";D:\\drivers", inf},  // an empty first entry
        {L"drivers", inf},
        {L"D:", inf},
    };
    for (const auto& c : cases) {
        device.Set(c.value);
        EXPECT_TRUE(FolderPath(SpecialFolder::DevicePath).EqualsIW(c.expected.WStr())) << c.value;
    }
}

TEST(SpecialFolders, UsableFolders) {
    for (const wchar_t* yes : {L"C:\\", L"d:\\x", L"\\\\server\\share"})
        EXPECT_TRUE(folders::IsUsableFolder(String(yes))) << yes;
    for (const wchar_t* no : {L"", L"D:", L"D:x", L"x", L"\\x", L"\\\\", L"1:\\x"})
        EXPECT_FALSE(folders::IsUsableFolder(String(no))) << no;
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
    EXPECT_TRUE(folders::FromCurrentVersion(L"ProgramFilesDir")
                    .EqualsIW(FolderPath(SpecialFolder::ProgramFiles).WStr()));
    EXPECT_TRUE(folders::FromCurrentVersion(L"CommonFilesDir")
                    .EqualsIW(FolderPath(SpecialFolder::CommonFiles).WStr()));
    EXPECT_TRUE(folders::FromShellFolders(false, L"AppData")
                    .EqualsIW(FolderPath(SpecialFolder::AppData).WStr()));
    // The 32-bit views' last lookups, where a 64-bit system keeps them.
    if (Is64BitSystem()) {
        EXPECT_TRUE(folders::FromCurrentVersion(L"ProgramFilesDir (x86)")
                        .EqualsIW(FolderPath(SpecialFolder::ProgramFiles, kFolderView32).WStr()));
        EXPECT_TRUE(folders::FromCurrentVersion(L"CommonFilesDir (x86)")
                        .EqualsIW(FolderPath(SpecialFolder::CommonFiles, kFolderView32).WStr()));
    }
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

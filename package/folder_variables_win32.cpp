#include "package/folder_variables.h"

#include <windows.h>

#include "base/folders.h"
#include "base/path.h"
#include "base/sysinfo.h"

// The position in this list is the variable's index: kFolderVariables and the cases in ValueW and
// ValueA use these numbers, so inserting or moving a name means renumbering them all.
const char* const FolderVariables::kNames[kCount] = {
    "%AppDataAllDir%",   "%AppDataDir%",       "%Bits%",           "%BootDrive%",
    "%CommonDir%",       "%CommonDir32%",      "%CommonDir64%",    "%DesktopAllDir%",
    "%DesktopDir%",      "%DeviceDir%",        "%DocumentAllDir%", "%DocumentDir%",
    "%FavoritesAllDir%", "%FavoritesDir%",     "%FontDir%",        "%Inetpub%",
    "%InstallDir%",      "%InstallDrive%",     "%InstallerDir%",   "%InstallerDrive%",
    "%InstallerFilename%", "%InstallerFilepath%", "%MediaDir%",    "%OldVersion%",
    "%OldVersionMajor%", "%OldVersionMinor%",  "%ProductName%",    "%ProgramsDir%",
    "%ProgramsDir32%",   "%ProgramsDir64%",    "%SharedDir%",      "%SMProgramsAllDir%",
    "%SMProgramsDir%",   "%StartMenuAllDir%",  "%StartMenuChosen%", "%StartMenuDir%",
    "%StartupAllDir%",   "%StartupDir%",       "%SystemDir%",      "%Temp%",
    "%UninstallDir%",    "%Version%",          "%WinDir%",
};

namespace {

constexpr int kEnvironmentChars = 32000;  // 31,999 usable

using F = SpecialFolder;

// The folder each folder-valued variable stands for (by index); Windows
// marks the variables computed otherwise.
struct FolderOf {
    int index;
    SpecialFolder folder;
    int view;
};
// Indices missing here, such as 2 to 4 and 16 to 21, are left to the switch in ValueW. An entry
// added for one of those would hide its case, because the table is searched first.
const FolderOf kFolderVariables[] = {
    {0, F::CommonAppData, kFolderViewNative}, {1, F::AppData, kFolderViewNative},
    {5, F::CommonFiles, kFolderView32},        {6, F::CommonFiles, kFolderView64IfAny},
    {7, F::CommonDesktop, kFolderViewNative},  {8, F::Desktop, kFolderViewNative},
    {9, F::DevicePath, kFolderViewNative},     {10, F::CommonDocuments, kFolderViewNative},
    {11, F::Documents, kFolderViewNative},     {12, F::CommonFavorites, kFolderViewNative},
    {13, F::Favorites, kFolderViewNative},     {14, F::Fonts, kFolderViewNative},
    {15, F::WebRoot, kFolderViewNative},       {22, F::Media, kFolderViewNative},
    {28, F::ProgramFiles, kFolderView32},      {29, F::ProgramFiles, kFolderView64IfAny},
    {31, F::CommonPrograms, kFolderViewNative}, {32, F::Programs, kFolderViewNative},
    {33, F::CommonStartMenu, kFolderViewNative}, {35, F::StartMenu, kFolderViewNative},
    {36, F::CommonStartup, kFolderViewNative}, {37, F::Startup, kFolderViewNative},
    {38, F::System, kFolderViewNative},        {39, F::Temp, kFolderViewNative},
    {42, F::Windows, kFolderViewNative},
};

String InstallerPath(const String& given) {
    if (!given.IsEmpty()) return given;
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    String path;
    // GetModuleFileNameW returns the buffer size when it had to cut the path, so 32768 counts as
    // failure just as 0 does, and the path stays empty.
    if (n > 0 && n < 32768) path.AssignW(buffer, static_cast<int>(n));
    return path;
}

bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// "C:" of a path that starts with a drive letter and a colon, else "".
String DriveOf(const String& path, bool colon) {
    String drive;
    if (path.WLen() >= 2 && IsLetter(path.AtW(0)) && path.AtW(1) == L':') {
        // Clearing bit 0x20 makes an ASCII letter upper case, 'c' (0x63) to 'C' (0x43); this holds
        // only because IsLetter has passed first.
        drive.AppendCharW(static_cast<wchar_t>(path.AtW(0) & ~0x20));
        if (colon) drive.AppendCharW(L':');
    }
    return drive;
}

// Text before the first '.', or between the first and the second.
String VersionPart(const String& version, int part) {
    String out;
    const int first = version.FindCharW(L'.');
    if (part == 0) return first < 0 ? version : version.SubstrW(0, first);
    if (first < 0) return out;
    const int second = version.FindCharW(L'.', first + 1);
    // In "31.0.6" the dots are at 2 and 4, so part 1 takes 4 - 2 - 1 = 1 character, "0". "7.2" has
    // no second dot, so the rest, "2", is taken.
    return version.SubstrW(first + 1, second < 0 ? String::kToEnd : second - first - 1);
}

}  // namespace

String FolderVariables::ValueW(int index) const {
    for (const FolderOf& f : kFolderVariables)
        if (f.index == index) return FolderPath(f.folder, f.view);
    switch (index) {
        case 2: return String(Is64BitSystem() ? L"64" : L"32");
        case 3: {
            String drive;
            drive.AppendCharW(BootDriveLetter());
            drive.AppendCharW(L':');
            return drive;
        }
        // The names without 32 or 64 follow the product: product64 picks the same view as
        // %CommonDir64%, otherwise that of %CommonDir32%. Index 27 does the same for the program
        // folders.
        case 4: return FolderPath(F::CommonFiles, product64 ? kFolderView64IfAny : kFolderView32);
        case 16: return installDirW;
        case 17: return DriveOf(installDirW, true);
        case 18: return path::FolderW(InstallerPath(installerPathW));
        case 19: return DriveOf(InstallerPath(installerPathW), false);
        case 20: return path::NameW(InstallerPath(installerPathW));
        case 21: return InstallerPath(installerPathW);
        case 23: return oldVersionW;
        case 24: return oldVersionW.IsEmpty() ? String() : VersionPart(oldVersionW, 0);
        case 25: return VersionPart(oldVersionW, 1);
        case 26: return productNameW;
        case 27: return FolderPath(F::ProgramFiles, product64 ? kFolderView64IfAny : kFolderView32);
        case 30: return sharedDirW;
        case 34:
            return path::JoinW(FolderPath(startMenuAllUsers ? F::CommonPrograms : F::Programs),
                               startMenuFolderW);
        case 40: return uninstallDirW;
        case 41: return versionW;
    }
    return String();
}

void FolderVariables::ExpandW(String& text) const {
    for (int i = 0; i < kCount; ++i) {
        String name;
        String(kNames[i]).ToWide(name, 0);
        // Looking the folder up only when its name is there gives the same
        // text and spares the registry on every other call.
        if (text.FindW(name.WStr(), 0, kFindIgnoreCase) < 0) continue;
        // The value goes into the text that later rounds search, so an install directory (16)
        // holding %ProductName% (26) is resolved as well. A value that brings in a name from
        // earlier in the table is not looked at again by this loop.
        String value = ValueW(i);
        text.ReplaceAllW(name.WStr(), value.WStr(), kFindIgnoreCase);
    }
    // Runs last so that the table's names win over environment variables of the same name, such as
    // %Temp%. If this step fails, the replacements made above stay.
    ExpandEnvironmentW(text);
}

// Through UTF-16: a folder's narrow form ("|" + UTF-8) pasted into ANSI text
// would leave the '|' inside the text and mix two encodings in one path.
void FolderVariables::Expand(String& text) const {
    String wide = path::NarrowToWide(text);
    ExpandW(wide);
    text = path::WideToNarrow(wide);
}

bool ExpandEnvironmentW(String& text) {
    if (text.FindCharW(L'%') < 0) return true;
    if (text.WLen() >= kEnvironmentChars) return false;
    String out;
    out.SetLenW(kEnvironmentChars);
    const DWORD n = ExpandEnvironmentStringsW(text.WStr(), out.WData(), kEnvironmentChars);
    // The count includes the terminating NUL, and a count above the buffer size is the size that
    // would have been needed. "C:\Windows" gives 11, hence the length of n - 1 = 10 below; text is
    // replaced only after this check.
    if (n == 0 || n > static_cast<DWORD>(kEnvironmentChars)) return false;
    out.SetLenW(static_cast<int>(n) - 1);
    text = static_cast<String&&>(out);
    return true;
}

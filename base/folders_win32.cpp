#include "base/folders.h"

#include <shlobj.h>

#include "base/dll.h"
#include "base/path.h"
#include "base/registry.h"
#include "base/sysinfo.h"

const wchar_t kFontsKeyNT[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const wchar_t kFontsKey9x[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
const wchar_t kSharedDllsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Narrow copies of the four keys above; a change to one form has to be made in the other as well.
const char kFontsKeyNTA[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char kFontsKey9xA[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
const char kSharedDllsKeyA[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kUninstallKeyA[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {

const wchar_t kShellFoldersKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
const wchar_t kCurrentVersionKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion";

// One step of a lookup chain.
enum class Step {
    // Has to stay first: slots of Chain::steps that are not filled in are zero, and so they read
    // as End too.
    End,
    Csidl,        // number
    Known,        // guid
    UserShell,    // text: value of the user's Shell Folders
    CommonShell,  // text: value of the machine's Shell Folders
    CurrentVer,   // text: value under CurrentVersion
    Env,          // text: environment variable
    Folder,       // folder (+ view), joined with text when given
    Windows,      // the Windows folder joined with text
    Fixed,        // text as it is
};

// One record serves all kinds of step, so only the fields noted for its step carry meaning. The
// helpers below fill the others with 0, null or SpecialFolder::Windows, which are mere
// placeholders there.
struct Lookup {
    Step step;
    int number;            // CSIDL, or the folder's view for Step::Folder
    const GUID* guid;
    const wchar_t* text;
    SpecialFolder folder;
};

constexpr GUID kCommonFilesX86 = {0xDE974D24, 0xD9C6, 0x4D3E, {0xBF, 0x91, 0xF4, 0x45, 0x51, 0x20, 0xB9, 0x17}};
constexpr GUID kCommonFilesX64 = {0x6365D5A7, 0x0F0D, 0x45E5, {0x87, 0xF6, 0x0D, 0xA5, 0x6B, 0x6A, 0x4F, 0x7D}};
constexpr GUID kCommonFiles = {0xF7F1ED05, 0x9F6D, 0x47A2, {0xAA, 0xAE, 0x29, 0xD3, 0x17, 0xC6, 0xF0, 0x66}};
constexpr GUID kProgramFilesX86 = {0x7C5A40EF, 0xA0FB, 0x4BFC, {0x87, 0x4A, 0xC0, 0xF2, 0xE0, 0xB9, 0xFA, 0x8E}};
constexpr GUID kProgramFilesX64 = {0x6D809377, 0x6AF0, 0x444B, {0x89, 0x57, 0xA3, 0x77, 0x3F, 0x02, 0x20, 0x0E}};
constexpr GUID kProgramFiles = {0x905E63B6, 0xC1BF, 0x494E, {0xB2, 0x9C, 0x65, 0xB7, 0x32, 0xD3, 0xD2, 0x1A}};

constexpr Lookup Csidl(int n) { return {Step::Csidl, n, nullptr, nullptr, SpecialFolder::Windows}; }
constexpr Lookup Known(const GUID& g) { return {Step::Known, 0, &g, nullptr, SpecialFolder::Windows}; }
constexpr Lookup UserShell(const wchar_t* v) { return {Step::UserShell, 0, nullptr, v, SpecialFolder::Windows}; }
constexpr Lookup CommonShell(const wchar_t* v) { return {Step::CommonShell, 0, nullptr, v, SpecialFolder::Windows}; }
constexpr Lookup CurrentVer(const wchar_t* v) { return {Step::CurrentVer, 0, nullptr, v, SpecialFolder::Windows}; }
constexpr Lookup Env(const wchar_t* v) { return {Step::Env, 0, nullptr, v, SpecialFolder::Windows}; }
// The view travels in number, where RunStep picks it up for the nested FolderPath call. Without
// join the other folder is used as it is.
constexpr Lookup Of(SpecialFolder f, const wchar_t* join = nullptr, int view = kFolderViewNative) {
    return {Step::Folder, view, nullptr, join, f};
}
constexpr Lookup InWindows(const wchar_t* v) { return {Step::Windows, 0, nullptr, v, SpecialFolder::Windows}; }
constexpr Lookup Fixed(const wchar_t* v) { return {Step::Fixed, 0, nullptr, v, SpecialFolder::Windows}; }
constexpr Lookup kEnd = {Step::End, 0, nullptr, nullptr, SpecialFolder::Windows};

struct Chain {
    SpecialFolder folder;
    int view;  // 0: any view
    // The longest chains in the table take four lookups and kEnd, which fills all five slots; a
    // longer one needs a larger array.
    Lookup steps[5];
};

using F = SpecialFolder;

// The chains that are plain lookups; the others are computed in Compute().
const Chain kChains[] = {
    {F::CommonAppData, 0, {Csidl(CSIDL_COMMON_APPDATA), CommonShell(L"Common AppData"), Of(F::CommonFiles), kEnd}},
    {F::AppData, 0, {Csidl(CSIDL_APPDATA), UserShell(L"AppData"), Of(F::CommonFiles), kEnd}},
    {F::CommonFiles, kFolderView32, {Csidl(CSIDL_PROGRAM_FILES_COMMONX86), Known(kCommonFilesX86), Env(L"CommonProgramFiles(x86)"), CurrentVer(L"CommonFilesDir (x86)"), kEnd}},
    {F::CommonFiles, kFolderViewNative, {Csidl(CSIDL_PROGRAM_FILES_COMMON), Known(kCommonFiles), CurrentVer(L"CommonFilesDir"), Of(F::ProgramFiles, L"Common Files"), kEnd}},
    {F::ProgramFiles, kFolderView32, {Csidl(CSIDL_PROGRAM_FILESX86), Known(kProgramFilesX86), Env(L"ProgramFiles(x86)"), CurrentVer(L"ProgramFilesDir (x86)"), kEnd}},
    {F::ProgramFiles, kFolderViewNative, {Csidl(CSIDL_PROGRAM_FILES), Known(kProgramFiles), CurrentVer(L"ProgramFilesDir"), Fixed(L"c:\\Program Files"), kEnd}},
    {F::CommonDesktop, 0, {Csidl(CSIDL_COMMON_DESKTOPDIRECTORY), CommonShell(L"Common Desktop"), Of(F::Desktop), kEnd}},
    {F::Desktop, 0, {Csidl(CSIDL_DESKTOPDIRECTORY), UserShell(L"Desktop"), InWindows(L"Desktop"), kEnd}},
    {F::CommonDocuments, 0, {Csidl(CSIDL_COMMON_DOCUMENTS), CommonShell(L"Common Documents"), Of(F::Documents), kEnd}},
    {F::Documents, 0, {Csidl(CSIDL_PERSONAL), UserShell(L"Personal"), Fixed(L"c:\\My Documents"), kEnd}},
    {F::CommonFavorites, 0, {Csidl(CSIDL_COMMON_FAVORITES), CommonShell(L"Common Favorites"), Of(F::Favorites), kEnd}},
    {F::Favorites, 0, {Csidl(CSIDL_FAVORITES), UserShell(L"Favorites"), InWindows(L"Favorites"), kEnd}},
    {F::Fonts, 0, {Csidl(CSIDL_FONTS), UserShell(L"Fonts"), InWindows(L"Fonts"), kEnd}},
    {F::Media, 0, {CurrentVer(L"MediaPath"), InWindows(L"Media"), kEnd}},
    {F::Programs, 0, {Csidl(CSIDL_PROGRAMS), UserShell(L"Programs"), Of(F::StartMenu, L"Programs"), kEnd}},
    {F::StartMenu, 0, {Csidl(CSIDL_STARTMENU), UserShell(L"Start Menu"), InWindows(L"Start Menu"), kEnd}},
    {F::CommonStartup, 0, {Csidl(CSIDL_COMMON_STARTUP), CommonShell(L"Common Startup"), Of(F::Startup), kEnd}},
    {F::Startup, 0, {Csidl(CSIDL_STARTUP), UserShell(L"Startup"), Of(F::Programs, L"StartUp"), kEnd}},
    {F::System32Bit, 0, {Csidl(CSIDL_SYSTEMX86), Of(F::System), kEnd}},
};

// Adds a backslash only when the folder lacks one, so the drive root "C:\" and "INF" give "C:\INF"
// without a doubled separator.
String Join(String folder, const wchar_t* part) {
    if (!folder.EndsWithW(L"\\")) folder.AppendW(L"\\");
    folder.AppendW(part);
    return folder;
}

// Works for system calls that return the length copied, or the size they need when the buffer is
// too small. A result of 260 or more therefore means that nothing usable was written, and it is
// treated like the failure value 0.
String FromBuffer(UINT (WINAPI* get)(LPWSTR, UINT)) {
    wchar_t buffer[261];
    const UINT n = get(buffer, 260);
    String out;
    if (n > 0 && n < 260) out.AssignW(buffer, static_cast<int>(n));
    return out;
}

String WindowsFolder() { return FromBuffer(GetWindowsDirectoryW); }

String RunStep(const Lookup& s) {
    switch (s.step) {
        case Step::Csidl: return folders::FromCsidl(s.number);
        case Step::Known: return folders::FromKnownFolder(*s.guid);
        case Step::UserShell: return folders::FromShellFolders(false, s.text);
        case Step::CommonShell: return folders::FromShellFolders(true, s.text);
        case Step::CurrentVer: return folders::FromCurrentVersion(s.text);
        case Step::Env: return folders::FromEnvironment(s.text);
        case Step::Folder: {
            // This goes back into FolderPath, so the chains must not form a circle. AppData, for
            // example, can fall back to CommonFiles, that to ProgramFiles, and that ends in a
            // fixed text.
            String f = FolderPath(s.folder, s.number);
            return s.text ? Join(static_cast<String&&>(f), s.text) : f;
        }
        case Step::Windows: return Join(WindowsFolder(), s.text);
        case Step::Fixed: {
            String f;
            f.AssignW(s.text);
            return f;
        }
        case Step::End: break;
    }
    return String();
}

// On a 32-bit system each view becomes the native one, so the kFolderView32 entries of the table
// are used on 64-bit systems only. There kFolderView64IfAny turns into kFolderView64 and the other
// values stay as they are.
int EffectiveView(int view) {
    if (!Is64BitSystem()) return kFolderViewNative;
    return view == kFolderView64IfAny ? kFolderView64 : view;
}

// The 64-bit view: the known folder (which a 32-bit process is refused on
// real Windows), the variable WOW64 sets for us, or the 32-bit folder
// without its " (x86)".
String Folder64(const GUID& known, const wchar_t* env, SpecialFolder folder) {
    String f = folders::FromKnownFolder(known);
    if (!folders::IsUsableFolder(f)) f = folders::FromEnvironment(env);
    if (!folders::IsUsableFolder(f)) {
        f = FolderPath(folder, kFolderView32);
        const int at = f.FindW(L" (x86)");
        if (at >= 0) f.EraseW(at, 6);
    }
    return f;
}

String DevicePath() {
    String f = folders::FromCurrentVersion(L"DevicePath");
    const int semicolon = f.FindW(L";");
    if (semicolon >= 0) f.SetLenW(semicolon);
    wchar_t root[MAX_PATH];
    const DWORD n = ExpandEnvironmentStringsW(L"%SystemRoot%", root, MAX_PATH);
    if (n > 0 && n <= MAX_PATH) f.ReplaceAllW(L"%SystemRoot%", root, kFindIgnoreCase);
    folders::TrimRegistryFolder(&f);
    return folders::IsUsableFolder(f) ? f : Join(WindowsFolder(), L"INF");
}

String WebRoot() {
    RegistryKey key;
    String f;
    if (key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\INetStp", kRegOpenOnly, kRegAccessRead))
        f = key.ReadString(L"PathWWWRoot");
    if (f.WLen() > 0) {
        wchar_t expanded[32000];
        const DWORD n = ExpandEnvironmentStringsW(f.WStr(), expanded, 32000);
        if (n > 0 && n <= 32000) f.AssignW(expanded);
        folders::TrimRegistryFolder(&f);
    }
    if (!folders::IsUsableFolder(f)) f.AssignW(L"c:\\Inetpub\\wwwroot");
    return f;
}

// The web root's parent: "D:\\wwwroot" gives the drive's root "D:\\", never
// the drive-relative "D:"; a web root that is a root itself has no parent
// to give, and the default folder stands in.
String WebServer() {
    String parent;
    if (path::ParentW(WebRoot(), parent) && folders::IsUsableFolder(parent)) {
        folders::TrimRegistryFolder(&parent);
        return parent;
    }
    return String(L"c:\\Inetpub");
}

// Derives a parent from the common startup folder by cutting parts off its end. From "...\Start
// Menu\Programs\Startup", one part leaves the Programs folder and two leave the Start Menu folder.
// If the registry gives nothing the result is empty, and the caller goes on to its next source.
String CommonStartupParent(int parts) {
    String f = folders::FromShellFolders(true, L"Common Startup");
    for (int i = 0; i < parts && f.WLen() > 0; ++i) folders::RemoveLastPart(&f);
    return f;
}

String Compute(SpecialFolder folder, int view) {
    switch (folder) {
        case F::CommonFiles:
            if (view == kFolderView64) return Folder64(kCommonFilesX64, L"CommonProgramW6432", F::CommonFiles);
            break;
        case F::ProgramFiles:
            if (view == kFolderView64) return Folder64(kProgramFilesX64, L"ProgramW6432", F::ProgramFiles);
            break;
        case F::DevicePath: return DevicePath();
        case F::WebRoot: return WebRoot();
        case F::WebServer: return WebServer();
        case F::CommonStartMenu: {
            String f = folders::FromCsidl(CSIDL_COMMON_STARTMENU);
            if (!folders::IsUsableFolder(f)) f = folders::FromShellFolders(true, L"Common Start Menu");
            if (!folders::IsUsableFolder(f)) f = CommonStartupParent(2);
            if (!folders::IsUsableFolder(f)) f = FolderPath(F::StartMenu);
            return f;
        }
        case F::CommonPrograms: {
            String f = folders::FromCsidl(CSIDL_COMMON_PROGRAMS);
            if (!folders::IsUsableFolder(f)) f = folders::FromShellFolders(true, L"Common Programs");
            if (!folders::IsUsableFolder(f)) f = CommonStartupParent(1);
            if (!folders::IsUsableFolder(f)) f = FolderPath(F::Programs);
            return f;
        }
        case F::System: {
            String f = FromBuffer(GetSystemDirectoryW);
            if (!folders::IsUsableFolder(f))
                f = Join(WindowsFolder(), GetSystemVersion().IsNT() ? L"System32" : L"System");
            return f;
        }
        case F::Profile: {
            String f = folders::FromCsidl(CSIDL_PROFILE);
            if (!folders::IsUsableFolder(f)) {
                wchar_t user[257];
                DWORD n = 257;
                if (!GetUserNameW(user, &n)) user[0] = 0;
                f = Join(Join(WindowsFolder(), L"Profiles"), user);
            }
            return f;
        }
        case F::Temp: {
            wchar_t buffer[261];
            const DWORD n = GetTempPathW(260, buffer);
            String f;
            if (n > 0 && n < 260) f.AssignW(buffer, static_cast<int>(n));
            folders::TrimRegistryFolder(&f);
            if (!folders::IsUsableFolder(f)) f.AssignW(L"c:\\temp");
            return f;
        }
        case F::Windows: return WindowsFolder();
        default: break;
    }
    return String();
}

}  // namespace

namespace folders {

String FromCsidl(int csidl) {
    typedef BOOL(WINAPI * GetPath)(HWND, LPWSTR, int, BOOL);
    // The static keeps the address, so the lookup runs once. If the function does not exist, get
    // is null, the result is empty and the chain moves on.
    static GetPath get =
        SystemFunction<GetPath>(L"shell32.dll", "SHGetSpecialFolderPathW");
    String out;
    wchar_t buffer[262] = {};
    // The final FALSE asks the shell not to create a folder that is missing.
    if (get && get(nullptr, buffer, csidl, FALSE)) out.AssignW(buffer);
    return out;
}

String FromKnownFolder(const GUID& id) {
    typedef HRESULT(WINAPI * GetKnown)(const GUID&, DWORD, HANDLE, PWSTR*);
    static GetKnown get =
        SystemFunction<GetKnown>(L"shell32.dll", "SHGetKnownFolderPath");
    String out;
    PWSTR path = nullptr;
    if (get && SUCCEEDED(get(id, 0, nullptr, &path)) && path) out.AssignW(path);
    // The shell allocates this text and the caller has to release it, so it is freed after the
    // copy into out, whether or not the call succeeded.
    if (path) CoTaskMemFree(path);
    return out;
}

String FromShellFolders(bool common, const wchar_t* name) {
    RegistryKey key;
    String f;
    if (key.Open(common ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kShellFoldersKey, kRegOpenOnly,
                 kRegAccessRead))
        f = key.ReadString(name);
    TrimRegistryFolder(&f);
    return f;
}

String FromCurrentVersion(const wchar_t* name) {
    RegistryKey key;
    String f;
    if (key.Open(HKEY_LOCAL_MACHINE, kCurrentVersionKey, kRegOpenOnly, kRegAccessRead))
        f = key.ReadString(name);
    TrimRegistryFolder(&f);
    return f;
}

String FromEnvironment(const wchar_t* name) {
    String out;
    // The first call asks for the size with the terminating null, the second returns the length
    // without it: for "C:\X" that is 5, then 4. If the variable grew in between, got is not below
    // n and the result is empty. An unset variable gives 0 and ends here.
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0 || n >= 65536) return out;
    out.SetLenW(static_cast<int>(n));
    const DWORD got = GetEnvironmentVariableW(name, out.WData(), n);
    out.SetLenW(got < n ? static_cast<int>(got) : 0);
    return out;
}

void TrimRegistryFolder(String* folder) {
    const int n = folder->WLen();
    // "C:\Temp\" becomes "C:\Temp", but "C:\" with its three characters and the colon is kept,
    // because "C:" alone means the current folder of that drive. One backslash at most is removed.
    if (n > 0 && folder->WStr()[n - 1] == L'\\' && !(n == 3 && folder->WStr()[1] == L':'))
        folder->SetLenW(n - 1);
}

// "X:\\..." or "\\\\server\\share...": a folder that means the same from any
// current folder and drive. Empty, relative and drive-only ("D:") texts are
// not folders to install into.
bool IsUsableFolder(const String& folder) {
    const wchar16* p = folder.WStr();
    if (folder.WLen() >= 3 && p[1] == L':' && p[2] == L'\\')
        return (p[0] >= L'a' && p[0] <= L'z') || (p[0] >= L'A' && p[0] <= L'Z');
    return folder.WLen() >= 3 && p[0] == L'\\' && p[1] == L'\\' && p[2] != L'\\';
}

void RemoveLastPart(String* folder) {
    const int slash = folder->FindLastCharW(L'\\');
    // Text without a backslash becomes empty, which callers take as "not found".
    folder->SetLenW(slash >= 0 ? slash : 0);
}

}  // namespace folders

String FolderPath(SpecialFolder folder, int view) {
    view = EffectiveView(view);
    String f = Compute(folder, view);
    if (folders::IsUsableFolder(f)) return f;
    // A lookup that gives no usable folder (a registry value "Desktop" or
    // "D:") is passed over like one that gives nothing.
    for (const Chain& chain : kChains) {
        if (chain.folder != folder || (chain.view && chain.view != view)) continue;
        for (const Lookup& step : chain.steps) {
            if (step.step == Step::End) break;
            f = RunStep(step);
            if (folders::IsUsableFolder(f)) return f;
        }
        break;
    }
    return String();
}

String FolderPathA(SpecialFolder folder, int view) {
    return path::WideToNarrow(FolderPath(folder, view), path::kNoCodePage);
}

wchar_t BootDriveLetter() {
    RegistryKey key;
    String dir;
    if (key.Open(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Setup",
                 kRegOpenOnly | kReg64, kRegAccessRead))
        dir = key.ReadString(L"BootDir");
    const wchar_t* p = dir.WStr();
    // The value must begin with a letter and a colon. Clearing bit 0x20 makes the letter upper
    // case ('c' is 0x63, 'C' is 0x43), which holds only for letters, hence the range test first.
    if (dir.WLen() >= 2 && p[1] == L':' &&
        ((p[0] >= L'a' && p[0] <= L'z') || (p[0] >= L'A' && p[0] <= L'Z')))
        return static_cast<wchar_t>(p[0] & ~0x20);
    return L'C';
}

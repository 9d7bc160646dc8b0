#include "wizard/install_dir.h"

#include <windows.h>

#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/registry.h"
#include "base/sysinfo.h"

#include "package/product_flags.h"
#include "package/session_values.h"
#include "package/exit_routine.h"
#include "ui/message_boxes.h"
#include "wizard/choose_dir_page.h"
#include "wizard/previous_installation.h"
#include "records/created_folders.h"

namespace {

constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kMasterDirectory[] = "<master>";
constexpr int kRootPrefixLength = 5;  // "HKLM\" or "HKCU\"

bool IsRegistryNamedDirectory(const String& text) {
    return text.StartsWith("HKLM\\") || text.StartsWith("HKCU\\");
}

[[noreturn]] void RefuseW(const String& wide) {
    ShowErrorMessage(wide);
    ExitInstaller(1);
}

[[noreturn]] void Refuse(const String& narrowText) {
    String wide;
    narrowText.ToWide(wide, 1252);
    RefuseW(wide);
}

// "HKLM\key\path\value": the value under the local machine or current user,
// in the registry view the process sees by default.
String ReadRegistryNamedValue(const String& text) {
    HKEY root = text.StartsWith("HKLM\\") ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    String key, value;
    if (!text.Substr(kRootPrefixLength).SplitAtLast('\\', &key, &value)) return String();
    RegistryKey registry;
    if (!registry.Open(root, key.CStr(), kRegOpenOnly, kRegAccessRead)) return String();
    // Read wide: the ANSI form of a folder outside the code page would name
    // another folder ("C:\Chosen a" for "C:\Chosen ā").
    String valueW;
    value.ToWide(valueW, 1252);
    String result = registry.ReadString(valueW.WStr());
    result.TrimW();
    return path::WideToNarrow(result);
}

void TakeDirectoryFromRegistry(const String& setting) {
    String dir = ReadRegistryNamedValue(setting);
    if (dir.IsEmpty()) {
        String text;
        text.Format("Failed to obtain installation directory from \"%s\"", setting.CStr());
        Refuse(text);
    }
    ExpandSessionVariables(dir);
    if (!dir::Exists(dir)) {
        // Wide, so that a folder outside the ANSI code page shows as itself.
        String text, settingW;
        setting.ToWide(settingW, 1252);
        text.AssignW(L"Installation directory \"");
        text.AppendW(path::NarrowToWide(dir).WStr());
        text.AppendW(L"\" obtained from \"");
        text.AppendW(settingW.WStr());
        text.AppendW(L"\" does not exist.");
        RefuseW(text);
    }
    SetInstallDir(dir);
}

// The master's uninstall registration, read-only, in the default view.
bool OpenMasterKey(const String& keyName, RegistryKey& key) {
    String path(kUninstallKey);
    path.Append(keyName);
    return key.Open(HKEY_LOCAL_MACHINE, path.CStr(), kRegOpenOnly, kRegAccessRead) != 0;
}

}  // namespace

// The package's default directory: the product name when empty; "<os>" and
// folder variables replaced; a relative path made absolute against the
// program-files folder of the product's bitness. "<master>" and registry
// names stay as they are for the decisions below.
String ResolveDefaultDirectory(const String& setting) {
    String dir = setting.IsEmpty() ? ProductNameA() : setting;
    dir.ReplaceAll("<os>", SystemDisplayName(0).CStr());
    ExpandSessionVariables(dir);
    // Tested after the replacements, so that a variable that expands to a full path is kept.
    // Joining "<master>" or a registry name to program files would hide it from the later
    // decisions.
    if (dir.EqualsI(kMasterDirectory) || IsRegistryNamedDirectory(dir) || path::IsAbsolute(dir)) return dir;
    // With bitness 1 a setting of "MyApp" becomes "MyApp" below the 64-bit program-files folder,
    // otherwise below the 32-bit one.
    int view = Settings().bitness == 1 ? kFolderView64 : kFolderView32;
    return path::Join(FolderPathA(SpecialFolder::ProgramFiles, view), dir);
}

String& DefaultDirectory() {
    // Resolved on the first call only, so the settings and session values must be ready by then.
    // Callers get a reference to the one stored copy, and a change made through it lasts.
    static String directory = ResolveDefaultDirectory(Settings().defaultDirectory);
    return directory;
}

void CheckMasterProduct() {
    if (!HasProductFlag(pkg::kFlagMasterProduct)) return;
    String keyName = Settings().masterProductKey.IsEmpty() ? ProductNameA() : Settings().masterProductKey;
    String displayName = Settings().masterProductName.IsEmpty() ? ProductNameA() : Settings().masterProductName;
    RegistryKey key;
    bool installed = OpenMasterKey(keyName, key) &&
                     (!key.ReadString("UninstallString").IsEmpty() || !key.ReadString("QuietUninstallString").IsEmpty());
    if (installed && DefaultDirectory().EqualsI(kMasterDirectory)) {
        // Wide, as for a registry-named folder: an ANSI read names another
        // folder when the master's is outside the code page.
        String location = path::WideToNarrow(key.ReadString(L"InstallLocation"));
        installed = !location.IsEmpty();
        if (installed) DefaultDirectory() = location;
    }
    if (installed) return;
    String name, text;
    displayName.ToWide(name, 1252);
    text = LanguageString(12);
    text.ReplaceAllW(L"%s", name.WStr());
    ShowErrorMessage(text);
    ExitInstaller(1);
}

void DecideInstallDir() {
    const String& setting = DefaultDirectory();
    if (IsRegistryNamedDirectory(setting)) {
        TakeDirectoryFromRegistry(setting);
        return;
    }
    if (TakeOverPreviousInstallation()) return;
    if (InstallDirA().IsEmpty()) SetInstallDir(setting);
    if (!AutomaticMode() && HasProductFlag(pkg::kFlagChooseDirPage)) {
        ChooseInstallDirectory();
        return;
    }
    CreateFolderNoting(InstallDirA());  // a failure shows later, file by file
}

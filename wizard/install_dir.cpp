#include "wizard/install_dir.h"

#include "package/exit.h"
#include "package/session.h"
#include "package/string_table.h"
#include "wizard/message_boxes.h"

namespace {

constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kMasterDirectory[] = "<master>";
constexpr int64_t kDefaultClusterSize = 4096;

bool IsRegistryNamedDirectory(const String& text) {
    return text.StartsWith("HKLM\\") || text.StartsWith("HKCU\\");
}

void RefuseWith(const String& textW) {
    ShowErrorMessage(textW);
    ExitRoutine(1);
}

void RefuseWithNarrow(const String& text) {
    String wide;
    text.ToWide(wide, 1252);
    RefuseWith(wide);
}

// "HKLM\key\path\value": the value under the local machine or current user,
// in the registry view the process sees by default.
String ReadRegistryNamedValue(const String& text) {
    RegistryRoot root = text.StartsWith("HKLM\\") ? kRootLocalMachine : kRootCurrentUser;
    String keyAndValue = text.Substr(5);
    String key, value;
    if (!keyAndValue.SplitAtLast('\\', &key, &value)) value = keyAndValue;
    String result;
    ReadRegistryText(root, key, value, result);
    result.Trim();
    return result;
}

void TakeDirectoryFromRegistry() {
    const String& setting = gSession.defaultDirectory;
    String dir = ReadRegistryNamedValue(setting);
    if (dir.IsEmpty()) {
        String text;
        text.Format("Failed to obtain installation directory from \"%s\"", setting.CStr());
        RefuseWithNarrow(text);
    }
    ExpandFolderVariables(dir);
    if (!DirectoryExists(dir)) {
        String text;
        text.Format("Installation directory \"%s\" obtained from \"%s\" does not exist.", dir.CStr(),
                    setting.CStr());
        RefuseWithNarrow(text);
    }
    gSession.InstallDirA = dir;
}

int64_t RoundUpToCluster(int64_t size, int64_t cluster) {
    if (cluster < 2) return size;
    return (size + cluster - 1) / cluster * cluster;
}

}  // namespace

void CheckMasterProduct() {
    if (!(gSession.ProductFlags & kMasterProductFlag)) return;
    if (gSession.masterKeyName.IsEmpty()) gSession.masterKeyName = gSession.ProductNameA;
    if (gSession.masterDisplayName.IsEmpty()) gSession.masterDisplayName = gSession.ProductNameA;

    String key = String(kUninstallKey);
    key.Append(gSession.masterKeyName);
    String uninstall, quiet, location;
    ReadRegistryText(kRootLocalMachine, key, "UninstallString", uninstall);
    ReadRegistryText(kRootLocalMachine, key, "QuietUninstallString", quiet);
    bool installed = !uninstall.IsEmpty() || !quiet.IsEmpty();
    if (installed && gSession.defaultDirectory.EqualsI(kMasterDirectory)) {
        ReadRegistryText(kRootLocalMachine, key, "InstallLocation", location);
        installed = !location.IsEmpty();
        if (installed) gSession.defaultDirectory = location;
    }
    if (!installed) {
        String name, text;
        gSession.masterDisplayName.ToWide(name, 1252);
        text = LanguageString(12);
        text.ReplaceAllW(u"%s", name.WStr());
        RefuseWith(text);
    }
}

void DecideInstallDirWithoutPage() {
    if (IsRegistryNamedDirectory(gSession.defaultDirectory)) {
        TakeDirectoryFromRegistry();
    } else {
        // An earlier installation's directory, when it still exists, comes first
        // (previous-installation lookup, uninstaller).
        if (gSession.InstallDirA.IsEmpty()) gSession.InstallDirA = gSession.defaultDirectory;
        CreateDirectoryTree(gSession.InstallDirA);  // a failure shows later, file by file
    }
    gSession.InstallDirA.ToWide(gSession.InstallDir);
}

int64_t RequiredSpace(char driveLetter) {
    int64_t cluster = ClusterSize(driveLetter);
    if (cluster <= 0) cluster = kDefaultClusterSize;
    int64_t total = gSession.uninstallerImageSize;
    for (int i = 0; i < gSession.fileSizes.Count(); ++i) {
        total += RoundUpToCluster(gSession.fileSizes[i], cluster);
    }
    return total + int64_t(gSession.extraSpace);
}

#include "uninstall/install_folder_removal.h"

#include "package/product_flags.h"

#include "base/folders.h"
#include "base/path.h"
#include "base/registry.h"
#include "package/session.h"
#include "actions/deletion.h"
#include "records/install_log.h"

namespace {

constexpr unsigned kRemoveTreePumpMessages = 0x400;

// The long form without trailing backslashes, so that "C:\PROGRA~1\" and
// "C:\Program Files" compare equal.
String Comparable(const String& folder) {
    String path = path::ComparableFolderW(folder);
    while (path.WLen() > 0 && path.EndsWithW(WSTR("\\"))) path.RemoveLastW(1);
    return path;
}

bool IsDriveRoot(const String& folder) {
    String path = folder;
    while (path.WLen() > 0 && path.EndsWithW(WSTR("\\"))) path.RemoveLastW(1);
    if (path.WLen() <= 2) return true;  // "C:" or less
    // "\\server\share" is a root as well.
    if (path.StartsWithW(WSTR("\\\\"))) {
        // The search starts behind the two leading backslashes. "\\srv\data" has one more and is a
        // root; "\\srv\data\App" has a second one and is not.
        int slash = path.FindCharW('\\', 2);
        return slash < 0 || path.FindCharW('\\', slash + 1) < 0;
    }
    return false;
}

// special is folder itself or lies inside it.
bool IsSameOrInside(const String& folder, const String& special) {
    if (special.WLen() < folder.WLen()) return false;
    String head = special.SubstrW(0, folder.WLen());
    if (!head.EqualsIW(folder.WStr())) return false;
    // Equal beginnings are not enough: for the folder "C:\Data", "C:\Data\Fonts" lies inside,
    // while "C:\DataOld" merely starts with the same letters.
    return special.WLen() == folder.WLen() || special.AtW(folder.WLen()) == '\\';
}

// specialFolders already in Comparable form.
bool IsRemovableBeside(const String& folder, const Vector<String>& specialFolders) {
    if (folder.IsEmpty() || IsDriveRoot(folder)) return false;
    String own = Comparable(folder);
    if (IsDriveRoot(own)) return false;
    for (int i = 0; i < specialFolders.Count(); ++i) {
        if (specialFolders[i].IsEmpty()) continue;
        if (IsSameOrInside(own, specialFolders[i])) return false;
    }
    return true;
}

// The registered uninstaller and Uninstall.DAT, spelled as the tree walk
// meets them: what a second run needs once the first has left something.
Vector<String> UninstallerFiles(RegistryKey& key) {
    Vector<String> files;
    const String& folder = Session().UninstallDirW;
    files.Add(path::NarrowToWide(UninstallDataPath()));
    String command = key.ReadString(L"UninstallString");
    if (command.StartsWithW(WSTR("\""))) {
        int end = command.FindCharW('"', 1);
        if (end > 1) files.Add(path::JoinW(folder, path::NameW(command.SubstrW(1, end - 1))));
    }
    return files;
}

}  // namespace

bool MayRemoveWholeFolder(const String& folder, const Vector<String>& specialFolders) {
    Vector<String> comparable;
    for (int i = 0; i < specialFolders.Count(); ++i)
        comparable.Add(specialFolders[i].IsEmpty() ? String() : Comparable(specialFolders[i]));
    return IsRemovableBeside(folder, comparable);
}

bool IsKeptFolderOrAbove(const String& folder) {
    // Looked up once: the uninstaller asks for every folder it removes.
    static Vector<String> kept;
    static bool looked = false;
    if (!looked) {
        looked = true;
        Vector<String> special = KeptSpecialFolders();
        for (int i = 0; i < special.Count(); ++i)
            if (!special[i].IsEmpty()) kept.Add(Comparable(special[i]));
    }
    return !IsRemovableBeside(path::NarrowToWide(folder), kept);
}

Vector<String> KeptSpecialFolders() {
    struct Kept {
        SpecialFolder folder;
        int view;
    };
    static const Kept kKept[] = {
        {SpecialFolder::Desktop, kFolderViewNative},       {SpecialFolder::CommonDesktop, kFolderViewNative},
        {SpecialFolder::Documents, kFolderViewNative},     {SpecialFolder::CommonDocuments, kFolderViewNative},
        {SpecialFolder::Favorites, kFolderViewNative},     {SpecialFolder::CommonFavorites, kFolderViewNative},
        {SpecialFolder::StartMenu, kFolderViewNative},     {SpecialFolder::CommonStartMenu, kFolderViewNative},
        {SpecialFolder::Programs, kFolderViewNative},      {SpecialFolder::CommonPrograms, kFolderViewNative},
        {SpecialFolder::Startup, kFolderViewNative},       {SpecialFolder::CommonStartup, kFolderViewNative},
        {SpecialFolder::AppData, kFolderViewNative},       {SpecialFolder::CommonAppData, kFolderViewNative},
        {SpecialFolder::Fonts, kFolderViewNative},         {SpecialFolder::Temp, kFolderViewNative},
        {SpecialFolder::Profile, kFolderViewNative},       {SpecialFolder::Windows, kFolderViewNative},
        {SpecialFolder::System, kFolderViewNative},        {SpecialFolder::ProgramFiles, kFolderView32},
        {SpecialFolder::ProgramFiles, kFolderView64IfAny}, {SpecialFolder::CommonFiles, kFolderView32},
        {SpecialFolder::CommonFiles, kFolderView64IfAny},  {SpecialFolder::ProgramFiles, kFolderViewNative},
        {SpecialFolder::CommonFiles, kFolderViewNative},   {SpecialFolder::System32Bit, kFolderViewNative},
        {SpecialFolder::DevicePath, kFolderViewNative},    {SpecialFolder::Media, kFolderViewNative},
        {SpecialFolder::WebRoot, kFolderViewNative},       {SpecialFolder::WebServer, kFolderViewNative},
    };
    Vector<String> folders;
    for (const Kept& k : kKept) folders.Add(FolderPath(k.folder, k.view));
    return folders;
}

void RemoveInstallFolderTree(RegistryKey& key) {
    const InstallSession& s = Session();
    if (!s.installer.settings.HasFlag(pkg::kFlagRemoveWholeInstallFolder)) return;
    if (!MayRemoveWholeFolder(s.InstallDirW, KeptSpecialFolders())) return;
    Vector<String> spared;
    if (RunFailed()) spared = UninstallerFiles(key);
    RemoveTree(s.InstallDirW, kRemoveTreePumpMessages, spared);
}

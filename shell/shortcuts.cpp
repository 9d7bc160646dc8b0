#include "shell/shortcuts.h"

#include <windows.h>

#include "base/crash_guard.h"
#include "base/error_text.h"
#include "base/file.h"
#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/sysinfo.h"
#include "package/install_run.h"
#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_folder_variables.h"
#include "package/session_values.h"
#include "records/created_folders.h"
#include "records/install_log.h"
#include "records/removal_list.h"
#include "shell/shell_link.h"
#include "ui/progress_window.h"

namespace {

constexpr int kUninstallerNameString = 33;
constexpr int kDefaultNameString = 38;
constexpr int kLogShortcutString = 86;
constexpr uint32_t kShortcutModeAllUsers = 1;
constexpr uint32_t kShowMinimised = 1;
constexpr uint32_t kShowMaximised = 2;
// Relative to the user's AppData folder; the shell keeps its own links for pinned items here.
const wchar_t kPinnedFolder[] = L"Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar";

bool AllUsers() { return Settings().shortcutMode == kShortcutModeAllUsers; }

// For paths: unlike LogName it keeps characters outside ASCII, so a removal record still leads to
// the file.
String Narrow(const String& wide) { return path::WideToNarrow(wide); }

// The ANSI form of a name for log lines: "?" for what it cannot hold.
String LogName(const String& wide) {
    String narrow;
    wide.ToNarrow(narrow);
    return narrow;
}

bool LogLines() { return HasProductFlag(pkg::kFlagLogInstalledFiles); }

// Takes off one surrounding pair. The length test keeps a lone quote from counting as both its own
// start and end.
String Unquoted(String text) {
    text.TrimW();
    if (text.WLen() >= 2 && text.AtW(0) == '"' && text.AtW(text.WLen() - 1) == '"') text = text.SubstrW(1, text.WLen() - 2);
    return text;
}

// A request made ready: wide texts, variables expanded, paths absolute.
struct Shortcut {
    explicit Shortcut(const pkg::ShortcutRequest& r) : request(r) {}
    // Only a reference: the request must outlive this object, as CreateShortcut's parameter does.
    const pkg::ShortcutRequest& request;
    String target, name, icon, arguments, workingFolder;
    unsigned flags = 0;
};

// "~\"C:\\x\\tool.exe\" -x": the quoted program is the target.
void TakeTargetFromArguments(Shortcut& s) {
    if (!s.arguments.StartsWithW(L"~\"")) return;
    String program;
    // Starts behind the tilde and the opening quote.
    int i = 2, n = s.arguments.WLen();
    for (; i < n; ++i) {
        wchar_t c = s.arguments.AtW(i);
        // A doubled quote stands for one quote inside the program and does not end it.
        if (c == '"' && s.arguments.AtW(i + 1) == '"') {
            program.AppendCharW('"');
            ++i;
        } else if (c == '"') {
            break;
        } else {
            program.AppendCharW(c);
        }
    }
    s.target = Unquoted(program);
    // In the example above the closing quote is at index 15, so the rest from 16 is " -x" and is
    // trimmed to "-x". Without a closing quote everything was program and no arguments remain.
    s.arguments = s.arguments.SubstrW(i < n ? i + 1 : n);
    s.arguments.TrimLeftW();
}

Shortcut Prepare(const pkg::ShortcutRequest& r) {
    Shortcut s(r);
    // Expanded in UTF-16: a folder outside ASCII has a narrow form ("|" and
    // UTF-8) that must not end up inside a longer text.
    FolderVariables variables = SessionFolderVariables();
    r.arguments.ToWide(s.arguments);
    // Expanded before TakeTargetFromArguments, so a program taken from the arguments has its
    // variables resolved whatever expandTarget says.
    variables.ExpandW(s.arguments);
    s.workingFolder = path::NarrowToWide(r.workingFolder);
    variables.ExpandW(s.workingFolder);
    s.workingFolder = Unquoted(s.workingFolder);
    // A folder that is empty, missing or really a file is replaced by the installation folder.
    if (s.workingFolder.IsEmpty() || !(file::AttributesW(s.workingFolder) != kInvalidAttributes &&
                                       (file::AttributesW(s.workingFolder) & FILE_ATTRIBUTE_DIRECTORY)))
        s.workingFolder = InstallDirW();
    s.target = path::NarrowToWide(r.target);
    TakeTargetFromArguments(s);
    // CreateShortcuts sets this for the package's requests; requests of the run keep the setting
    // they were made with.
    if (r.expandTarget) variables.ExpandW(s.target);
    // A target without a colon counts as relative: "bin\tool.exe" is placed under the installation
    // folder.
    if (s.target.FindCharW(':') < 0) s.target = path::JoinW(InstallDirW(), s.target);
    if (!r.icon.IsEmpty()) {
        s.icon = path::NarrowToWide(r.icon);
        // A relative icon belongs to the uninstall folder, not the installation folder like a
        // relative target.
        if (!path::IsAbsoluteW(s.icon)) s.icon = path::JoinW(path::NarrowToWide(UninstallDirA()), s.icon);
    }
    r.name.ToWide(s.name, 65001);
    // The fallback name is built from the target's file name, so the target must be final by now.
    if (s.name.IsEmpty()) {
        // Filled by replacement, not formatting: the text comes from the package.
        s.name = LanguageString(kDefaultNameString);
        s.name.ReplaceAllW(L"%s", path::NameW(s.target).WStr(), 0, 0, 1);
    }
    if (AllUsers()) s.flags |= kLinkAllUsers;
    if (r.showMode == kShowMinimised) s.flags |= kLinkMinimised;
    if (r.showMode == kShowMaximised) s.flags |= kLinkMaximised;
    return s;
}

// Tells Make where the link goes; only kStartup changes what it does.
enum class Place { kDesktop, kStartMenu, kStartup, kOther };

// Makes one link with the status line, the failure entry and the removal
// records; true when saved.
bool Make(const Shortcut& s, const String& linkPath, unsigned flags, Place place) {
    String file = LinkFilePath(linkPath);
    if (!HasProductFlag(pkg::kFlagHideFileNames)) SetProgressStatusTextW(file);
    // Made here rather than by the link writer, so that the folders this
    // run creates are known and go again, and no other.
    String folder = Narrow(path::FolderW(file));
    CreateFolderNoting(folder);
    if (!MakeShellLink(file, s.target, s.arguments, s.workingFolder, s.icon, flags, path::NameW(s.name))) {
        if (!s.request.uninstallerItem) AppendFailure(Narrow(file));
        return false;
    }
    if (s.request.permanent) return true;
    RecordInstalledPath(Narrow(file), RemovalKind::kFile);
    if (place != Place::kStartup) RecordCreatedChain(folder, InstallDirA());
    return true;
}

// A name that would leave its folder is refused with its own failure line.
bool AcceptName(const String& name) {
    if (IsContainedName(name)) return true;
    FailureSummary().AppendFormat("Shortcut name refused, it leaves its folder: %s\r\n", LogName(name).CStr());
    return false;
}

// The desktop folder of the run: made and furnished on first use.
struct DesktopFolder {
    // Separate from path because an empty path is a valid decision too.
    bool decided = false;
    String path;  // empty: shortcuts go straight onto the desktop
} gDesktopFolder;

void FurnishDesktopFolder(const String& folder) {
    if (!CreateFolderNoting(Narrow(folder))) {
        String error = LastErrorText(), errorA;
        error.ToNarrow(errorA);
        FailureSummary().AppendFormat("Failed to create directory %s: %s\r\n\r\n", Narrow(folder).CStr(), errorA.CStr());
    }
    String ini = path::JoinW(folder, String(L"Desktop.ini"));
    // A folder of that name that was there keeps its own desktop.ini.
    if (!file::ExistsW(ini)) RecordInstalledPath(Narrow(ini), RemovalKind::kFile);
    RecordCreatedChain(Narrow(folder), String());
    const String& iconBytes = Settings().desktopIcon;
    if (iconBytes.IsEmpty()) return;
    String icon = path::JoinW(path::NarrowToWide(UninstallDirA()), String(L"Desktop Icon.ico"));
    File out;
    bool written = out.OpenW(icon.WStr(), kCreateAlways | kOpenNoRead) == 0 && out.WriteAll(iconBytes);
    written = out.Close() && written;
    if (!written) {
        FailureSummary().AppendFormat("Failed to create Desktop shortcut folder icon \"%s\"\r\n", Narrow(icon).CStr());
        return;
    }
    WritePrivateProfileStringW(L".ShellClassInfo", L"IconFile", icon.WStr(), ini.WStr());
    WritePrivateProfileStringW(L".ShellClassInfo", L"IconIndex", L"0", ini.WStr());
    RecordInstalledPath(Narrow(icon), RemovalKind::kFile);
    file::ChangeAttributesW(folder, FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_SYSTEM);
    file::ChangeAttributesW(ini, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

const String& DesktopFolderPath() {
    if (gDesktopFolder.decided) return gDesktopFolder.path;
    // Set before the name is examined, so a refused name is reported once and not again for each
    // shortcut.
    gDesktopFolder.decided = true;
    String name = path::NarrowToWide(Settings().desktopFolder);
    // The product name steps in only when no folder name was given and the flag asks for it.
    if (name.IsEmpty() && (ProductFlags2() & pkg::kFlags2DesktopFolderFromProduct)) name = path::NarrowToWide(ProductNameA());
    if (name.IsEmpty()) return gDesktopFolder.path;
    if (!AcceptName(name)) return gDesktopFolder.path;
    gDesktopFolder.path = path::JoinW(FolderPath(AllUsers() ? SpecialFolder::CommonDesktop : SpecialFolder::Desktop), name);
    FurnishDesktopFolder(gDesktopFolder.path);
    return gDesktopFolder.path;
}

void LogMade(const char* format, const String& name, const String& link) {
    // Adds ".lnk" as Make did, so the log shows the file that was really saved.
    if (LogLines()) AppendLogFormat(format, LogName(name).CStr(), Narrow(LinkFilePath(link)).CStr());
}

// The first shortcut to get here also creates the desktop folder, if the package wants one.
void MakeOnDesktop(const Shortcut& s) {
    const String& folder = DesktopFolderPath();
    if (folder.IsEmpty()) {
        String link = path::JoinW(FolderPath(AllUsers() ? SpecialFolder::CommonDesktop : SpecialFolder::Desktop), s.name);
        // The show mode is not applied to shortcuts straight on the desktop.
        if (Make(s, link, s.flags & kLinkAllUsers, Place::kDesktop)) LogMade("Desktop Shortcut(%s) >>> %s\r\n", s.name, link);
        return;
    }
    String link = path::JoinW(folder, s.name);
    if (Make(s, link, s.flags, Place::kDesktop)) LogMade("Desktop Folder Shortcut(%s) >>> %s\r\n", s.name, link);
}

void MakeInStartMenu(const Shortcut& s) {
    const String& menu = StartMenuFolderW();
    // The menu folder comes from outside Prepare and needs its own check; a refusal drops only the
    // start menu link.
    if (!AcceptName(menu)) return;
    String relative = path::JoinW(menu, s.name);
    String link = path::JoinW(FolderPath(AllUsers() ? SpecialFolder::CommonPrograms : SpecialFolder::Programs), relative);
    if (!Make(s, link, s.flags, Place::kStartMenu)) return;
    // On Windows 95 and 98 the user's own Programs folder gets a second link, with flags 0 and so
    // a normal window. Its result does not matter for the log line.
    if (AllUsers() && GetSystemVersion().Is95Or98())
        Make(s, path::JoinW(FolderPath(SpecialFolder::Programs), relative), 0, Place::kStartMenu);
    LogMade("Start Menu Shortcut(%s) >>> %s\r\n", s.name, link);
}

void MakeInStartup(const Shortcut& s) {
    String link = path::JoinW(FolderPath(AllUsers() ? SpecialFolder::CommonStartup : SpecialFolder::Startup), s.name);
    if (Make(s, link, s.flags, Place::kStartup)) LogMade("Startup Shortcut(%s) >>> %s\r\n", s.name, link);
}

void MakeInOtherFolder(const Shortcut& s) {
    String folder = path::NarrowToWide(s.request.otherFolder);
    // Expanded here and not in Prepare, since only this place uses the folder.
    SessionFolderVariables().ExpandW(folder);
    String link = path::JoinW(folder, s.name);
    if (Make(s, link, s.flags, Place::kOther)) LogMade("Shortcut(%s) >>> %s\r\n", s.name, link);
}

// One request can ask for several places. Each gets its own link, and a failure in one does not
// keep the others from being tried.
void CreateShortcut(const pkg::ShortcutRequest& request) {
    Shortcut s = Prepare(request);
    if (!AcceptName(s.name)) return;
    if (request.desktop) MakeOnDesktop(s);
    if (request.startMenu) MakeInStartMenu(s);
    if (request.startup) MakeInStartup(s);
    if (!request.otherFolder.IsEmpty()) MakeInOtherFolder(s);
}

// "program args" or "\"program\" args": the program without its quotes.
void SplitCommand(const String& command, String& program, String& arguments) {
    // For "\"C:\A B\t.exe\" -x" the closing quote is at 13, so the program is the 12 characters
    // from 1 and the arguments are "-x". Without quotes the first space divides, and C:\A B\t.exe
    // would give the program C:\A.
    String text = command;
    text.TrimLeftW(L" ");
    int end;
    if (text.AtW(0) == '"') {
        end = text.FindCharW('"', 1);
        if (end < 0) end = text.WLen();
        program = text.SubstrW(1, end - 1);
        ++end;
    } else {
        end = text.FindCharW(' ');
        if (end < 0) end = text.WLen();
        program = text.SubstrW(0, end);
    }
    // After a missing closing quote end is one past the length, so it is limited here and the
    // arguments come out empty.
    arguments = text.SubstrW(end < text.WLen() ? end : text.WLen());
    arguments.TrimLeftW();
}

String WithPlaceholders(const String& wide) {
    String text = wide;
    // Placeholders go first, so a folder variable that one of them brings in is expanded as well.
    ReplacePlaceholdersW(text);
    SessionFolderVariables().ExpandW(text);
    return text;
}

void MakeRootShortcut() {
    const pkg::PackageSettings& st = Settings();
    String command = st.rootShortcutCommand;
    SessionFolderVariables().ExpandW(command);
    String name = WithPlaceholders(path::NarrowToWide(st.rootShortcutName));
    if (!AcceptName(name)) return;
    String link;
    // Only the drive letter is used: an installation in D:\Apps\Tool puts the link directly under
    // D:\.
    link.AppendCharW(InstallDirW().AtW(0));
    link.AppendW(L":\\");
    link.AppendW(name.WStr());
    // Added here already, so that the path in the log and the removal record equals the one
    // MakeShellLink saves.
    link.AppendW(L".lnk");
    String program, arguments;
    SplitCommand(command, program, arguments);
    if (!MakeShellLink(link, program, arguments, InstallDirW(), String(), 0, name)) {
        AppendFailure(Narrow(link));
        return;
    }
    if (LogLines()) AppendLogFormat("Root Shortcut(%s) >>> %s\r\n", st.rootShortcutName.CStr(), Narrow(link).CStr());
    RecordInstalledPath(Narrow(link), RemovalKind::kFile);
}

void CreateRootShortcut() {
    // Made only when the run installs to a removable target, the opposite of PinToTaskbar.
    if (Settings().rootShortcutCommand.IsEmpty() || !CurrentInstallRun().removableTarget) return;
    if (!CrashGuarded([] { MakeRootShortcut(); })) FailureSummary().Append("Crash while installing root shortcut.\r\n");
}

void MakePin() {
    const pkg::PackageSettings& st = Settings();
    String command = st.pinCommand, target, arguments;
    SessionFolderVariables().ExpandW(command);
    if (command.AtW(0) == '"') {
        SplitCommand(command, target, arguments);
    } else {
        target = command;
    }
    String name = st.pinName.IsEmpty() ? String(Session().ProductNameW) : WithPlaceholders(st.pinName);
    if (!AcceptName(name)) return;
    SetProgressStatusText(String("Pin to taskbar"));
    PaintProgressNow();  // the shell's pin verb blocks
    String link = LinkFilePath(path::JoinW(FolderPath(SpecialFolder::Temp), name));
    if (!MakeShellLink(link, target, arguments, String(), String(), 0, name)) {
        AppendFailure(Narrow(link));
        return;
    }
    bool pinned = ShellVerb(link, L"taskbarpin");
    DWORD error = GetLastError();
    AppendLogFormat("Pin to taskbar(%s): %s\r\n", Narrow(target).CStr(), pinned ? "OK" : "FAIL");
    if (!pinned) {
        String text = ErrorTextA(error);
        AppendLogFormat("%s\r\n", text.CStr());
    }
    file::DeleteW(link);
    String pinnedCopy = path::JoinW(FolderPath(SpecialFolder::AppData), String(kPinnedFolder), name);
    RecordInstalledPath(Narrow(LinkFilePath(pinnedCopy)), RemovalKind::kFile);
}

}  // namespace

bool IsContainedName(const String& wide) {
    // "Tools\Editor" passes and so does "a..b"; "\x", "C:x" and "Tools\..\x" are refused. An empty
    // name passes, so callers deal with that case themselves.
    if (wide.WLen() > 0 && (wide.AtW(0) == '\\' || wide.AtW(0) == '/')) return false;
    if (wide.FindCharW(':') >= 0) return false;
    Vector<String> parts;
    // The parts are trimmed, so ".." with spaces around it is caught too.
    wide.SplitW(parts, L"\\/", kSplitTrim);
    for (int i = 0; i < parts.Count(); ++i)
        if (parts[i].EqualsW(L"..")) return false;
    return true;
}

// True only for one of these folders itself, not for a folder inside it; both sides are brought to
// the same comparable form and case is ignored.
bool IsShortcutBaseFolder(const String& narrowFolder) {
    static const SpecialFolder kBases[] = {
        SpecialFolder::Desktop,  SpecialFolder::CommonDesktop, SpecialFolder::Programs,
        SpecialFolder::CommonPrograms, SpecialFolder::StartMenu, SpecialFolder::CommonStartMenu,
        SpecialFolder::Startup,  SpecialFolder::CommonStartup, SpecialFolder::AppData,
        SpecialFolder::CommonAppData, SpecialFolder::Profile,
    };
    // Looked up once: the uninstaller asks for every folder it removes.
    static Vector<String> bases;
    static bool looked = false;
    if (!looked) {
        looked = true;
        for (SpecialFolder base : kBases) {
            String folder = FolderPath(base);
            // A folder the system does not have is left out, so that an empty entry cannot match
            // an empty path.
            if (!folder.IsEmpty()) bases.Add(path::ComparableFolderW(folder));
        }
    }
    String folder = path::ComparableFolderW(path::NarrowToWide(narrowFolder));
    for (int i = 0; i < bases.Count(); ++i)
        if (folder.EqualsIW(bases[i].WStr())) return true;
    return false;
}

// Each wanted place gets its own copy of one base request. The place is set on the copy just added
// and not on base, so the next copy does not inherit it.
void AddUninstallerShortcutRequests() {
    Vector<pkg::ShortcutRequest>& list = CurrentInstallRun().shortcutRequests;
    if (HasProductFlag(pkg::kFlagUninstaller)) {
        const pkg::PackageSettings& st = Settings();
        // The uninstaller is told by this key which product to remove; without a name of its own
        // the key is the product name.
        String key = st.uninstallKeyName.IsEmpty() ? ProductNameA() : st.uninstallKeyName;
        pkg::ShortcutRequest base;
        base.uninstallerItem = true;
        base.target = path::Join(UninstallDirA(), st.uninstallerFileName);
        base.arguments.AppendList("/u:\"", key.CStr(), "\"", nullptr);
        LanguageString(kUninstallerNameString).ToNarrow(base.name, 65001);
        if (!st.uninstallerIcon.IsEmpty()) base.icon = path::Join(UninstallDirA(), String("uninstall.ico"));
        if (HasProductFlag(pkg::kFlagUninstallerStartMenuShortcut)) {
            list.Add(base);
            list[list.Count() - 1].startMenu = 1;
        }
        if (HasProductFlag(pkg::kFlagUninstallerDesktopShortcut)) {
            list.Add(base);
            list[list.Count() - 1].desktop = 1;
        }
        if (HasProductFlag(pkg::kFlagUninstallerFolderShortcut)) {
            list.Add(base);
            list[list.Count() - 1].otherFolder = UninstallDirA();
        }
    }
    // Independent of the uninstaller: the log can have its start menu link without one.
    if (HasProductFlag(pkg::kFlagLogShortcut)) {
        pkg::ShortcutRequest& log = list.AddNew();
        log.startMenu = 1;
        log.target = InstallLogPath();
        LanguageString(kLogShortcutString).ToNarrow(log.name, 65001);
    }
}

void CreateShortcuts() {
    const Vector<pkg::ShortcutRequest>& run = CurrentInstallRun().shortcutRequests;
    const Vector<pkg::ShortcutRequest>& package = Settings().shortcuts;
    if ((!run.IsEmpty() || !package.IsEmpty()) && HasProductFlag(pkg::kFlagLogInstalledFiles)) AppendLog("\r\n");
    for (int i = 0; i < run.Count(); ++i) CreateShortcut(run[i]);
    for (int i = 0; i < package.Count(); ++i) {
        // A copy, because the package settings are read-only here and expandTarget has to be
        // switched on.
        pkg::ShortcutRequest request = package[i];
        request.expandTarget = true;
        CreateShortcut(request);
    }
    CreateRootShortcut();
}

void PinToTaskbar() {
    // A link to a program on a removable target is not pinned, as the drive may be gone later.
    if (Settings().pinCommand.IsEmpty() || CurrentInstallRun().removableTarget) return;
    const SystemVersion& v = GetSystemVersion();
    // Leaves Windows 7 up to, but not including, Windows 10.
    if (!v.Is7OrLater() || v.Is10OrLater()) return;
    if (!CrashGuarded([] { MakePin(); })) FailureSummary().Append("Crash while pinning to taskbar.\r\n");
}

// Has to run while the pinned links still exist, since the shell is asked to act on the files
// themselves. A refusal is ignored.
void UnpinTaskbarEntries(const Vector<String>& removals) {
    for (int i = 0; i < removals.Count(); ++i)
        if (removals[i].Contains("\\User Pinned\\")) ShellVerb(path::NarrowToWide(removals[i]), L"taskbarunpin");
}

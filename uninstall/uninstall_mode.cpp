#include "uninstall/uninstall_mode.h"

#include "package/display_bounds.h"
#include "package/product_flags.h"

#include <windows.h>
#include <shlobj.h>

#include "apps/close_applications.h"
#include "base/error_text.h"
#include "base/file.h"
#include "base/file_error.h"
#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/process.h"
#include "base/registry.h"
#include "base/sysinfo.h"
#include "base/text_fields.h"
#include "records/uninstall_key.h"
#include "package/exit_routine.h"
#include "package/session.h"
#include "records/install_log.h"
#include "records/uninstall_data.h"
#include "records/uninstall_log.h"
#include "uninstall/uninstall_progress.h"
#include "uninstall/uninstall_steps.h"
#include "ui/background_window.h"
#include "ui/message_boxes.h"

namespace {

constexpr int kMaxText = 4096;
// SHTDN_REASON_FLAG_PLANNED | SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION.
constexpr DWORD kUninstallRestartReason = 0x80040002;

enum UninstallStrings {
    kFailureText = 10,
    kCompleteCaption = 15,
    kRestartCaption = 20,
    kCompleteText = 34,
    kConfirmText = 53,
    kUninstallCaption = 55,
    kRestartQuestion = 74,
};

// Read before the key goes, for the self-removal after it.
String gRegisteredUninstallerW;
// The message of a refusal, for the log (automatic mode shows none).
String gRefusalW;

InstallSession& S() { return Session(); }
pkg::PackageSettings& Settings() { return Session().installer.settings; }
String Text(int id) { return Settings().strings.Get(id, 0); }

String Wide(const String& ansi) {
    String wide;
    ansi.ToWide(wide);
    return wide;
}

void Refuse(const String& textW) {
    ShowErrorMessage(textW);
    gRefusalW = textW;
}

void Refuse(const wchar16* format, const String& argumentW) {
    String text;
    text.FormatW(format, argumentW.WStr());
    Refuse(text);
}

// A longer value is cut to its first 4096 characters, not refused.
String ReadText(RegistryKey& key, const wchar_t* name) {
    String text = key.ReadString(name);
    if (text.WLen() > kMaxText) text.SetLenW(kMaxText);
    return text;
}

String ReadAnsi(RegistryKey& key, const char* name) { return key.ReadString(name); }

// Keeps the two forms of one path in step: the wide text is the source and the narrow one is
// derived from it.
void SetBothPaths(String& narrow, String& wide, const String& valueW) {
    wide = valueW;
    narrow = path::WideToNarrow(valueW, path::kNoCodePage);
}

// The background window's appearance as the installation recorded it.
void ReadAppearance(RegistryKey& key) {
    pkg::PackageSettings& s = Settings();
    s.displayTitle = ReadText(key, L"DisplayTitle");
    s.titleSize = key.ReadDouble(L"TitleSize", 1.0);
    s.titleColour = (uint32_t)key.ReadInt(L"TitleColor", (int)GetSysColor(COLOR_WINDOWTEXT));
    s.titleShadow = (uint32_t)key.ReadInt(L"TitleShadow", 1);
    s.topColour = (uint32_t)key.ReadInt(L"TopColor", (int)GetSysColor(COLOR_WINDOW));
    s.bottomColour = (uint32_t)key.ReadInt(L"BottomColor", 0);
    if (key.ReadInt(L"MonoColor", 1)) s.bottomColour = s.topColour;
    s.titlePosition = (uint32_t)key.ReadInt(L"TitlePosition", 0);
    s.titleFont = ReadAnsi(key, "TitleFont");
    s.taskbarText = ReadAnsi(key, "TaskbarText");
    s.copyrightText = ReadText(key, L"CopyrightText");
    s.copyrightFont = ReadAnsi(key, "CopyrightFont");
    s.copyrightSize = key.ReadDouble(L"CopyrightSize", 0.0);
    String colour = ReadAnsi(key, "CopyrightColor");  // "RRGGBB"
    if (colour.Len() == 6) {
        uint32_t rgb = (uint32_t)strtoul(colour.CStr(), nullptr, 16);
        s.copyrightColour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
    s.copyrightPosition = (uint32_t)key.ReadInt(L"CopyrightPos", 0);
    if (s.HasFlag(pkg::kFlagBackgroundBitmap)) {
        s.bitmapTpi = (uint32_t)key.ReadInt(L"BitmapTPI", -1);
        s.stretchMode = (uint32_t)key.ReadInt(L"StretchMode", 0);
        s.bitmapSize = (uint32_t)key.ReadInt(L"BitmapSize", 0);
    }
    // The key is outside the package's checks: bound what the painting loops on.
    String clamped;
    pkg::BoundBackgroundSizes(s, clamped);
    clamped.TrimRight("\r\n");
    if (!clamped.IsEmpty()) AddUninstallNote(clamped);
}

// The picture the installation kept: a BMP file whose 14-byte file header
// goes; the window checks the rest before drawing it.
void LoadBackgroundPicture() {
    if (!Settings().HasFlag(pkg::kFlagBackgroundBitmap)) return;
    String path = path::JoinW(S().UninstallDirW, String(WSTR("Installer Background.BMP")));
    File file;
    String bytes;
    // A file that is missing, unreadable or without the "BM" mark costs only the picture; the
    // uninstallation goes on.
    if (file.OpenW(path.WStr(), kOpenExisting | kOpenNoWrite | kOpenShareRead) != 0 || !file.ReadAll(bytes) || !bytes.StartsWith("BM")) return;
    bytes.Erase(0, 14);
    Settings().backgroundPicture = bytes;
}

void LoadUninstallIcons() {
    String icon = path::JoinW(S().UninstallDirW, String(WSTR("uninstall.ico")));
    if (!file::ExistsW(icon)) return;
    S().iconFileW = icon;  // loaded with the first window that shows them
    S().iconsLoaded = false;
}

// In automatic mode nobody looks at the window: a session without a
// desktop (a service, a remote deployment tool) removes the product without
// it, and the log says so.
void ShowBackgroundWindow() {
    if (!S().automaticMode) {
        CreateBackgroundWindow();
        return;
    }
    unsigned long error = 0;
    if (TryCreateBackgroundWindow(&error)) return;
    String note;
    note.Format("The background window could not be created (error code %d: %s); the removal ran without it.",
                int(error), ErrorTextA(error).CStr());
    AddUninstallNote(note);
}

// The rest of the session from the key: version, folders, options.
void RestoreSession(RegistryKey& key) {
    pkg::PackageSettings& s = Settings();
    ReadAppearance(key);
    s.productVersion = ReadAnsi(key, "DisplayVersion");
    s.uninstallSubfolder = ReadAnsi(key, "UninstallSubdir");
    String subW = Wide(s.uninstallSubfolder);
    SetBothPaths(S().UninstallDirA, S().UninstallDirW, path::JoinW(S().InstallDirW, subW));
    s.shortcutMode = (uint32_t)key.ReadInt(L"ShortcutMode", 0);
    s.notifyUninstall = ReadAnsi(key, "NotifyURL");
    gRegisteredUninstallerW = UninstallerOfCommandW(key.ReadString(L"UninstallString"));
    s.strings.SetProduct(S().ProductNameW, S().ProductNameA);
    LoadUninstallIcons();
    // The installation's background window, from the values above.
    LoadBackgroundPicture();
    ShowBackgroundWindow();
}

// False with the refusal's kind when the key cannot be had.
bool OpenUninstallKey(const String& name, RegistryKey& key, UninstallResult& refusal) {
    String path(WSTR(""));
    path.AppendW((const wchar16*)kUninstallKeyRoot);
    path.AppendW(WSTR("\\"));
    path.AppendW(Wide(name).WStr());
    const wchar_t* subKey = (const wchar_t*)path.WStr();
    RegistryKey probe;
    if (!probe.Open(HKEY_LOCAL_MACHINE, subKey, kRegOpenOnly, KEY_ALL_ACCESS)) {
        if (GetLastError() == ERROR_ACCESS_DENIED) {
            Refuse(String(WSTR("Permission denied.  Please login with an administrator account before uninstalling.")));
            refusal = UninstallResult::kRefused;
        } else {
            Refuse(WSTR("No product named '%s' is installed."), Wide(name));
            refusal = UninstallResult::kNotInstalled;
        }
        return false;
    }
    probe.CloseAll();
    if (!key.Open(HKEY_LOCAL_MACHINE, subKey, kRegOpenOnly, kRegAccessChange)) {
        Refuse(WSTR("Unable to access the uninstall information for:\r\n%s\r\n\r\nThe uninstallation cannot be performed."),
               Wide(name));
        refusal = UninstallResult::kRefused;
        return false;
    }
    return true;
}

bool LoadUninstallData() {
    String path = UninstallDataPath();
    int code = ReadUninstallData(path);
    if (code == 0) return true;
    String text;
    text.FormatW(WSTR("The uninstall information for %s could not be loaded.\r\n\r\nFilepath: %s\r\nCode %d: %s"),
                 S().ProductNameW.WStr(), path::NarrowToWide(path).WStr(), code, FileErrorTextW(code).WStr());
    Refuse(text);
    return false;
}

// Forced closing before the question, asking the user after it: a user who
// answers No is not asked to close anything first.
void Confirm() {
    CloseApplicationsBeforeConfirmation();
    if (!S().automaticMode && !QuestionYesNo(Text(kConfirmText), Text(kUninstallCaption))) ExitInstaller(1);
    CloseApplicationsAfterConfirmation();
}

// Asks the shell to read the desktop folder again: the all-users one for shortcut mode 1, the
// user's own for other values. The call does not wait for the refresh.
void RefreshDesktop() {
    SpecialFolder desktop = Settings().shortcutMode == 1 ? SpecialFolder::CommonDesktop : SpecialFolder::Desktop;
    String folder = FolderPath(desktop);
    if (!folder.IsEmpty()) SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW | SHCNF_FLUSHNOWAIT, folder.WStr(), nullptr);
}

void StartRunAfterProgram() {
    const String& program = S().runAfterW;
    if (program.IsEmpty()) return;
    // The value is a whole command line (a quoted program and its arguments).
    RunProgram((const wchar_t*)program.WStr(), kRunInProgramFolder);
}

UninstallResult ReportResult() {
    if (!RunFailed()) {
        if (!S().automaticMode && (S().ProductFlags2 & pkg::kFlags2ShowCompleteMessage)) {
            ShowMessage(Text(kCompleteText), Text(kCompleteCaption), MB_OK | MB_ICONINFORMATION);
        }
        if (Settings().HasFlag(pkg::kFlagRestartAfterUninstall)) {
            if (S().automaticMode || QuestionYesNo(Text(kRestartQuestion), Text(kRestartCaption))) {
                Shutdown(kRestart, 0, kUninstallRestartReason);
            }
        }
        StartRunAfterProgram();
        return UninstallResult::kRemoved;
    }
    if (!S().automaticMode) {
        String textW;
        TextFields(Settings().strings.GetAnsi(kFailureText, 0)).Fill("%s", FailureSummary()).Text().ToWide(textW);
        ShowMessage(textW, Text(kRestartCaption), MB_OK | MB_ICONEXCLAMATION);
    }
    return UninstallResult::kIncomplete;
}

}  // namespace

const String& RegisteredUninstallerW() { return gRegisteredUninstallerW; }

namespace {

UninstallResult Uninstall(const String& name) {
    RegistryKey key;
    UninstallResult refusal = UninstallResult::kRefused;
    if (!OpenUninstallKey(name, key, refusal)) return refusal;  // 1, 2

    S().ProductNameA = ReadAnsi(key, "DisplayName");  // 3
    if (S().ProductNameA.IsEmpty()) S().ProductNameA = name;
    S().ProductNameW = Wide(S().ProductNameA);
    String installDir = ReadText(key, L"InstallLocation");
    if (installDir.IsEmpty()) {
        Refuse(WSTR("The uninstall information for %s is corrupt.\r\n\r\nThe uninstallation cannot be performed."),
               S().ProductNameW);
        return UninstallResult::kRefused;
    }
    SetBothPaths(S().InstallDirA, S().InstallDirW, installDir);

    Settings().productFlags = (uint64_t)ReadAnsi(key, "ProductFlags").FindInt64();  // 4
    S().ProductFlags2 = (uint32_t)ReadAnsi(key, "ProductFlags2").FindInt64();
    if (Settings().HasFlag(pkg::kFlagAutomaticUninstall)) S().automaticMode = true;

    Settings().bitness = (uint32_t)key.ReadInt(L"Bitness", 0);  // 5
    if (Settings().bitness == 1 && !S().redirectionDisabled) {
        if (!DisableFsRedirection(&S().redirectionOldValue)) Fatal("Wow64DisableWow64FsRedirection() failed");
        S().redirectionDisabled = true;
    }

    RestoreSession(key);                    // 6
    if (!LoadUninstallData()) return UninstallResult::kRefused; // 7
    Confirm();                              // 8
    OpenUninstallProgress();                // 9

    S().SharedDirA = ReadAnsi(key, "SharedPath");  // 10
    S().SharedDirW = path::NarrowToWide(S().SharedDirA);
    S().startMenuFolderW = ReadText(key, L"ProductStartMenu");
    RunUninstallBatch(key, "UninstallBatch1", Settings().HasFlag(pkg::kFlagBeforeRemovalBatchHidden));

    RunRemovalSteps(key);  // 11

    RefreshDesktop();  // 12
    UninstallProgress(100);
    if (S().redirectionDisabled) {
        RevertFsRedirection(S().redirectionOldValue);
        S().redirectionDisabled = false;
    }
    CloseUninstallProgress();  // 13
    return ReportResult();     // 14, 15
}

const char* OutcomeLine(UninstallResult result) {
    switch (result) {
        case UninstallResult::kRemoved: return "The uninstallation is complete.";
        case UninstallResult::kNotInstalled: return "No product of this name is installed; nothing was changed.";
        case UninstallResult::kIncomplete:
            return "The uninstallation is incomplete: what is listed below stays, and so do the uninstall entry "
                   "and the uninstaller, to finish the work when it is run again.";
        case UninstallResult::kRefused: break;
    }
    return "The uninstallation was refused; nothing was removed.";
}

void WriteLog(const String& name, UninstallResult result) {
    UninstallLogReport report;
    report.productName = S().ProductNameA.IsEmpty() ? name : S().ProductNameA;
    S().InstallDirW.ToNarrow(report.installDir);  // plain ANSI, not the narrow path form
    report.exitCode = UninstallExitCode(result);
    report.outcome = String(OutcomeLine(result));
    if (result == UninstallResult::kIncomplete) report.failures = FailureSummary();
    else gRefusalW.ToNarrow(report.failures);
    WriteUninstallLog(name, report);
}

}  // namespace

int UninstallExitCode(UninstallResult result) {
    switch (result) {
        case UninstallResult::kRemoved:
        case UninstallResult::kNotInstalled: return 0;
        case UninstallResult::kIncomplete: return kExitUninstallIncomplete;
        case UninstallResult::kRefused: break;
    }
    return kExitUninstallRefused;
}

UninstallResult RunUninstall(const String& name) {
    // A run that ends without its log (a cancel) must not leave the last one's.
    DeleteUninstallLog(name);
    UninstallResult result = Uninstall(name);
    WriteLog(name, result);
    return result;
}

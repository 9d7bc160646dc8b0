#include "install/uninstaller_registration.h"

#include <windows.h>

#include "base/datetime.h"
#include "base/error_text.h"
#include "base/file.h"
#include "base/file_ops.h"
#include "base/path.h"
#include "base/registry.h"
#include "files/destination_facts.h"
#include "files/file_writer.h"
#include "files/reboot_replacement.h"
#include "package/install_run.h"
#include "records/removal_list.h"
#include "package/session_values.h"
#include "records/uninstall_key.h"
#include "install/uninstaller_icon.h"
#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_folder_variables.h"
#include "records/install_log.h"
#include "system/fonts.h"

namespace {

// Tested against ProductFlags2; it decides in PlaceUninstallerProgram where the uninstaller's
// bytes come from.
constexpr uint32_t kUninstallerFromRuntimeImage = 0x20;
constexpr int kCopyAttempts = 10;

FileDateTime UninstallerStamp() { return StampFromPackage(Settings().uninstallerTime); }

String UninstallDirW() { return Session().UninstallDirW; }

// Both the code that places the program and the code that fills the uninstall key take the path
// from here, so the registered path matches the file on disk.
String UninstallerPathW() {
    String name;
    Settings().uninstallerFileName.ToWide(name);
    return path::JoinW(UninstallDirW(), name);
}

// Empty strings decide how many arguments are passed: with c empty the format gets two, with b and
// c empty only one. The format must not have more placeholders than that.
void AppendSummaryFormat(const char* format, const String& a, const String& b, const String& c) {
    String text;
    if (c.IsEmpty() && b.IsEmpty()) text.Format(format, a.CStr());
    else if (c.IsEmpty()) text.Format(format, a.CStr(), b.CStr());
    else text.Format(format, a.CStr(), b.CStr(), c.CStr());
    FailureSummary().Append(text);
}

// The running installer is in use by this process, so only a copy can take
// its place; a locked uninstaller (a running earlier one) is replaced at the
// next restart by a staged copy beside it.
void CopyRunningInstaller(const String& targetW) {
    // The direct copy is tried up to ten times, and the first success ends the function with no
    // restart needed. Only after the tenth failure does the staged copy come into play.
    const String& own = Session().ownPathW;
    for (int i = 0; i < kCopyAttempts; ++i) {
        if (file::CopyW(own, targetW)) return;
    }
    String targetA = path::WideToNarrow(targetW);
    // The temporary file is made in the target's own folder, so the move at restart is a plain
    // rename within one volume.
    String tempW = file::TempNameW(path::FolderW(targetW), String(), kTempNameOnlyInFolder);
    if (!tempW.IsEmpty()) ResetStagedFile(tempW);
    if (tempW.IsEmpty() || !file::CopyW(own, tempW)) {
        // The error text is fetched before the delete, because the delete is a system call of its
        // own and could overwrite the last error.
        String error = ErrorTextA(GetLastError());
        if (!tempW.IsEmpty()) file::DeleteW(tempW);
        AppendSummaryFormat("Failed to register '%s' for replacement because no temporary file could be created.\r\n%s\r\n\r\n",
                            targetA, error, String());
        return;
    }
    ResetStagedFile(tempW);
    String tempA = path::WideToNarrow(tempW);
    if (!file::MoveW(tempW, targetW, kMoveAtRestart)) {
        String error = ErrorTextA(GetLastError());
        file::DeleteW(tempW);
        AppendSummaryFormat("Failed to register '%s' for replacement with temporary file '%s'\r\n%s\r\n\r\n", targetA,
                            tempA, error);
        return;
    }
    // Set only once the move is registered; the failure paths above return earlier and so do not
    // ask for a restart that would replace nothing.
    ProductFlags() |= pkg::kFlagRestartRequired;
    AppendLogFormat("\"%s\" was successfully registered for replacement.\r\nTemporary file is \"%s\"\r\nReboot will be required.\r\n\r\n",
                    targetA.CStr(), tempA.CStr());
}

void PlaceUninstallerProgram() {
    String targetW = UninstallerPathW();
    if (ProductFlags2() & kUninstallerFromRuntimeImage) {
        const String& image = SessionInstaller().runtimeImage.bytes;
        bool scheduled = false;
        bool written = WriteFileContent(path::WideToNarrow(targetW), image.CStr(), image.Len(), UninstallerStamp(), 0,
                                        true, &scheduled);
        // A signed uninstaller keeps its bytes: new icons would void the signature.
        bool keepBytes = (ProductFlags2() & pkg::kFlags2SignedUninstaller) != 0;
        // The icon is changed in the file just written, so this has to come after a successful
        // write, and it is skipped when the package brings no icon.
        if (written && !keepBytes && !Settings().uninstallerIcon.IsEmpty())
            ReplaceUninstallerIcon(targetW.WStr(), Settings().uninstallerIcon);
        return;
    }
    CopyRunningInstaller(targetW);
}

// product.ico beside the uninstaller; empty when there is none or it could
// not be written.
String WriteProductIcon() {
    const String& icon = Settings().productIcon;
    if (icon.IsEmpty()) return String();
    String pathW = path::JoinW(UninstallDirW(), String(WSTR("product.ico")));
    File file;
    if (file.OpenW(pathW.WStr(), kCreateAlways | kOpenNoRead | kOpenWideName) != 0) return String();
    bool written = file.WriteAll(icon);
    // Close comes first in the condition so that it also runs after a failed write. A file that
    // fails to close counts as not written, and the empty result then leaves the key without an
    // icon path.
    if (!file.Close() || !written) return String();
    RecordInstalledPath(path::WideToNarrow(pathW), RemovalKind::kFile);
    return pathW;
}

void ExpandVariablesW(String& wide) { SessionFolderVariables().ExpandW(wide); }

UninstallKeyInputs KeyInputs(const String& productIconW) {
    const InstallSession& s = Session();
    const pkg::PackageSettings& settings = Settings();
    UninstallKeyInputs in;
    in.keyName = UninstallKeyName();
    in.uninstallerPathW = UninstallerPathW();
    in.installSourceW = s.ownPathW;
    in.productNameA = s.ProductNameA;
    in.versionA = settings.productVersion;
    in.productIconPathW = productIconW;
    in.startMenuFolderW = s.startMenuFolderW;
    in.sharedDirA = s.SharedDirA;
    in.fontsA = MergedProductFonts(CurrentInstallRun().productFonts, s.previousProductFontsA);
    in.sharedFilesA = CurrentInstallRun().sharedFilesText;  // built by the shared counts
    in.displayTitleW = settings.displayTitle.IsEmpty() ? settings.defaultTitle : settings.displayTitle;
    in.installDirW = s.InstallDirW;
    in.installDate = NowText();
    in.productFlags = settings.productFlags;
    in.productFlags2 = s.ProductFlags2;
    in.requiredSpace = RequiredSpaceBytes() > 0 ? uint64_t(RequiredSpaceBytes()) : 0;
    in.expandVariables = ExpandVariablesW;
    return in;
}

// Stores the install folder under the registry path the package names. An empty setting means the
// package does not want the value.
void WriteInstallFolderValue() {
    const String& value = Settings().directoryRegistryValue;
    if (value.IsEmpty()) return;
    String pathW;
    value.ToWide(pathW);
    RegistryKey::WritePathString((const wchar_t*)pathW.WStr(), (const wchar_t*)Session().InstallDirW.WStr(),
                                 kRegDefaultSecurity);
}

}  // namespace

void RegisterUninstaller() {
    if (!HasProductFlag(pkg::kFlagUninstaller)) return;
    PlaceUninstallerProgram();
    // Has to run before KeyInputs, which passes the resulting path on to the uninstall key.
    String productIconW = WriteProductIcon();
    String failures, errorText;
    bool registered = WriteUninstallKey(Settings(), KeyInputs(productIconW), failures, &errorText);
    // Appended whether or not the key was written, so partial failures reported by a successful
    // call also reach the summary.
    FailureSummary().Append(failures);
    WriteInstallFolderValue();
    if (registered) return;
    if (!errorText.IsEmpty()) FailureSummary().AppendList("System error: ", errorText.CStr(), "\r\n\r\n", nullptr);
    FailureSummary().Append("Unable to save the uninstall information to the registry.  Uninstall will not work properly.\r\n\r\n");
}

void WriteUninstallerIconFile() {
    const String& icon = Settings().uninstallerIcon;
    if (icon.IsEmpty()) return;
    String pathW = path::JoinW(UninstallDirW(), String(WSTR("uninstall.ico")));
    String pathA = path::WideToNarrow(pathW);
    File file;
    int error = file.OpenW(pathW.WStr(), kCreateAlways | kOpenNoRead | kOpenWideName);
    if (error == 0 && !file.WriteAll(icon)) error = kFileWriteFailed;
    // Close runs whatever happened before, but its failure sets the code only when there is no
    // earlier error, so the log shows the first cause.
    if (!file.Close() && error == 0) error = kFileWriteFailed;
    if (error != 0) {
        AppendLogFormat("Failed to install uninstaller icon to %s\r\n%s\r\n", pathA.CStr(), FileErrorText(error));
        return;
    }
    RecordInstalledPath(pathA, RemovalKind::kFile);
}

/*
 * Finds an earlier installation of the product and decides whether this one may replace it.
 * LookUpPreviousInstallation has to run first: it fills the session fields that
 * TakeOverPreviousInstallation and its rules read. The rules go from the strictest to the
 * questions, and a refusal leaves through ExitInstaller or CancelInstallation instead of
 * returning. Reaching the end of TakeOverPreviousInstallation therefore means that the earlier
 * directory is used.
 */
#include "wizard/previous_installation.h"

#include <windows.h>

#include "base/file_ops.h"
#include "base/path.h"
#include "base/process.h"
#include "base/registry.h"
#include "package/exit_routine.h"
#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_values.h"
#include "package/version.h"
#include "records/removal_list.h"
#include "records/uninstall_key.h"
#include "ui/message_boxes.h"
#include "wizard/must_uninstall_page.h"

namespace {

enum PreviousInstallationStrings {
    kQuestionTitle = 2,
    kInstalledQuestion = 3,
    kSameVersionQuestion = 4,
    kOlderVersionQuestion = 5,
    kNewerVersionQuestion = 6,
    kContinueQuestion = 7,
    kMustUninstallText = 9,
    kRestartCaption = 20,
    kUpgradeMinimumQuestion = 72,
    kNoDowngradeText = 106,
};

String UninstallKeyPath() {
    String path(WSTR(""));
    path.AppendW((const wchar16*)kUninstallKeyRoot);
    path.AppendW(WSTR("\\"));
    String name;
    UninstallKeyName().ToWide(name);
    path.AppendW(name.WStr());
    return path;
}

// Read-only, in the registry view the process sees by default.
bool OpenProductKey(RegistryKey& key) {
    return key.Open(HKEY_LOCAL_MACHINE, (const wchar_t*)UninstallKeyPath().WStr(), kRegOpenOnly, kRegAccessRead) != 0;
}

String Narrow(const String& wide) { return path::WideToNarrow(wide); }

void RefuseWithNumbered(int number, const String& argumentA) {
    String text = LanguageString(number), argument;
    argumentA.ToWide(argument);
    text.ReplaceAllW(WSTR("%s"), argument.WStr());
    ShowErrorMessage(text);
    ExitInstaller(1);
}

// The uninstaller starts this installer again through "/r:" once the removal
// has succeeded; quotes travel as backquotes inside its quoted value.
String UninstallAndComeBackCommand(RegistryKey& key) {
    String command = key.ReadString(L"QuietUninstallString");
    // The quiet command is preferred; the ordinary one is the fallback. If both are missing, the
    // empty result tells the caller that there is nothing to run.
    if (command.IsEmpty()) command = key.ReadString(L"UninstallString");
    if (command.IsEmpty()) return command;
    String own((const wchar16*)GetCommandLineW());
    // A command line "C:\My Files\setup.exe" /a, quotes included, travels as /r:"`C:\My
    // Files\setup.exe` /a". Its own double quotes would end the value too early.
    own.ReplaceCharW('"', '`');
    command.AppendW(WSTR(" /r:\""));
    command.AppendW(own.WStr());
    command.AppendW(WSTR("\""));
    return command;
}

void RequireUninstallFirst(RegistryKey& key) {
    if (!HasProductFlag(pkg::kFlagMustUninstallOlder)) return;
    const String& below = Settings().mustUninstallBelow;
    // An empty limit makes the rule apply to whatever version is installed. With the limit 2.0, an
    // installed 1.9 has to go first, while 2.0 itself passes.
    if (!below.IsEmpty() && pkg::CompareVersions(Session().OldVersionA.CStr(), below.CStr()) >= 0) return;
    // The user must see why nothing is installed, also when started with /a.
    Session().automaticMode = false;
    String command = UninstallAndComeBackCommand(key);
    if (command.IsEmpty()) {
        ShowErrorMessage(LanguageString(kMustUninstallText));
        ExitInstaller(1);
    }
    if (RunMustUninstallPage()) RunProgram((const wchar_t*)command.WStr());
    // This run ends whether or not the user agreed; after a successful removal a new run does the
    // installing.
    ExitInstaller(1);
}

void RefuseDowngrade(RegistryKey& key) {
    // The limit was left in the registry by the earlier installation and is held against the
    // version of this package. With 2.0 stored, a package 1.9 is refused and 2.0 passes; an empty
    // value sets no limit.
    String lowest = key.ReadString("NoDowngradeBelow");
    lowest.Trim();
    if (lowest.IsEmpty() || pkg::CompareVersions(VersionA().CStr(), lowest.CStr()) >= 0) return;
    RefuseWithNumbered(kNoDowngradeText, lowest);
}

// The question's first line; the relation flags are set only when the two
// versions were compared.
int VersionQuestion() {
    InstallSession& s = Session();
    if (!HasProductFlag(pkg::kFlagNameVersionRelation) || s.OldVersionA.IsEmpty() || VersionA().IsEmpty())
        return kInstalledQuestion;
    // The order is that of the installed version against this one: installed 1.0 and package 2.0
    // give a negative number, so the upgrade flag is set and the question for an older installed
    // version is used.
    int order = pkg::CompareVersions(s.OldVersionA.CStr(), VersionA().CStr());
    if (order == 0) s.sameVersion = true;
    else if (order < 0) s.upgrade = true;
    else s.downgrade = true;
    return order == 0 ? kSameVersionQuestion : order < 0 ? kOlderVersionQuestion : kNewerVersionQuestion;
}

void AskAboutInstalledVersion() {
    String text = LanguageString(VersionQuestion());
    text.AppendW(WSTR("\r\n"));
    text.AppendW(Session().previousDirW.WStr());
    text.AppendW(WSTR("\r\n\r\n"));
    text.AppendW(LanguageString(kContinueQuestion).WStr());
    if (!QuestionYesNo(text, LanguageString(kQuestionTitle))) CancelInstallation();
}

void AskBelowUpgradeMinimum() {
    const String& old = Session().OldVersionA;
    const String& minimum = Settings().upgradeMinimum;
    if (!HasProductFlag(pkg::kFlagAskBeforeOldUpgrade) || old.IsEmpty()) return;
    // An installed version at or above the minimum passes without a question: with the minimum
    // 3.0, 3.0 passes and 2.5 is asked about. Without a minimum, any known earlier version is
    // asked about.
    if (!minimum.IsEmpty() && pkg::CompareVersions(minimum.CStr(), old.CStr()) <= 0) return;
    if (!QuestionOkCancel(LanguageString(kUpgradeMinimumQuestion), LanguageString(kRestartCaption))) ExitInstaller(1);
}

}  // namespace

void LookUpPreviousInstallation() {
    if (!HasProductFlag(pkg::kFlagUninstaller)) return;
    InstallSession& s = Session();
    RegistryKey key;
    if (OpenProductKey(key)) {
        s.previousDirW = key.ReadString(L"InstallLocation");
        // The version is read twice, wide and narrow; the rules compare the narrow one.
        s.OldVersionW = key.ReadString(L"DisplayVersion");
        s.OldVersionA = key.ReadString("DisplayVersion");
        s.previousSharedFilesA = key.ReadString("SharedFiles");
        s.previousProductFontsA = key.ReadString("ProductFonts");
        String uninstallDirW = path::JoinW(s.previousDirW, key.ReadString(L"UninstallSubdir"));
        s.previousUninstallDataW = path::JoinW(uninstallDirW, String(WSTR("Uninstall.DAT")));
        s.previousStartMenuW = key.ReadString(L"ProductStartMenu");
    }
    const String& valuePath = Settings().directoryRegistryValue;
    if (!valuePath.IsEmpty()) {
        String pathW;
        valuePath.ToWide(pathW);
        // The package's own registry value only fills in when the uninstall key named no
        // directory. If that key is missing, the version stays unread, and VersionQuestion falls
        // back to the question that compares nothing.
        if (s.previousDirW.IsEmpty()) s.previousDirW = RegistryKey::ReadPathString((const wchar_t*)pathW.WStr());
        // The value is recorded whether or not it was needed to find the directory.
        if (ProductFlags2() & pkg::kFlags2RecordDirRegistryValue)
            RecordInstalledPath(valuePath, RemovalKind::kRegistryValue);
    }
    // TakeOverPreviousInstallation relies on this flag: a registered directory that has since been
    // deleted counts as no earlier installation.
    s.previousDirExists = !s.previousDirW.IsEmpty() && dir::ExistsW(s.previousDirW);
}

bool TakeOverPreviousInstallation() {
    InstallSession& s = Session();
    if (!HasProductFlag(pkg::kFlagUninstaller) || !s.previousDirExists) return false;
    RegistryKey key;
    OpenProductKey(key);  // absent when only the directory value named it
    RequireUninstallFirst(key);
    RefuseDowngrade(key);
    // Automatic mode skips only the two questions; the refusals above apply to it as well.
    if (!s.automaticMode && !HasProductFlag(pkg::kFlagSkipVersionQuestion)) {
        AskAboutInstalledVersion();
        AskBelowUpgradeMinimum();
    }
    s.useExistingDir = true;
    SetInstallDir(Narrow(s.previousDirW));  // also over a directory given with /d:
    return true;
}

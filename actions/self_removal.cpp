#include "actions/self_removal.h"

#include "base/file.h"
#include "base/path.h"
#include "base/process.h"
#include "package/session.h"
#include "actions/batch_quote.h"
#include "actions/batch_runner.h"
#include "actions/private_temp_folder.h"

#include <windows.h>

namespace {

constexpr int kMaxFolderLines = 50;
const wchar16 kBatchName[] = WSTR("delunins.bat");
const wchar16 kFolderVariable[] = WSTR("KH_SELF_REMOVAL_FOLDER");

void AppendCommand(String& script, const wchar16* command, const String& pathW) {
    script.AppendW(command);
    AppendBatchQuotedW(script, pathW.WStr());
    script.AppendW(WSTR("\r\n"));
}

String Joined(const String& folderW, const String& subW) {
    String path = folderW;
    if (!path.EndsWithW(WSTR("\\"))) path.AppendW(WSTR("\\"));
    path.AppendW(subW.WStr());
    return path;
}

// A path outside ASCII by its short name when the volume has one: the
// interpreter's reading of a UTF-8 batch depends on the system (some never
// honour the code-page line), while a short name reads the same in any code
// page. Without a short name the path stays as it is.
String BatchSafePathW(const String& pathW) {
    if (pathW.IsAsciiW()) return pathW;
    String shortPath = path::ShortNameW(pathW);
    return !shortPath.IsEmpty() && shortPath.IsAsciiW() ? shortPath : pathW;
}

// The uninstall subfolder as the uninstall key recorded it ("UninstallSubdir").
String UninstallSubdirW() {
    String wide;
    Session().installer.settings.uninstallSubfolder.ToWide(wide);
    return wide;
}

} // namespace

String BuildSelfRemovalScript(const String& uninstallerPathW, const String& installDirW,
                              const String& uninstallSubdirW, const String& batchPathW,
                              const String& batchFolderW) {
    const String uninstallerPath = BatchSafePathW(uninstallerPathW);
    const String batchPath = BatchSafePathW(batchPathW);
    String script;
    // The loop ends once the uninstaller's process has ended and let go of
    // its file. A file that can never be deleted (held by another program,
    // access denied) must not keep a hidden interpreter spinning: after the
    // first quick tries it waits a second between tries and gives up after
    // about five minutes.
    script.AppendW(WSTR("set KH_SELF_REMOVAL_TRIES=0\r\n"));
    script.AppendW(WSTR(":Repeat\r\n"));
    AppendCommand(script, WSTR("del "), uninstallerPath);
    script.AppendW(WSTR("if exist "));
    AppendBatchQuotedW(script, uninstallerPath.WStr());
    script.AppendW(WSTR(" goto Retry\r\n"));
    script.AppendW(WSTR("goto Removed\r\n"));
    script.AppendW(WSTR(":Retry\r\n"));
    script.AppendW(WSTR("set /a KH_SELF_REMOVAL_TRIES+=1\r\n"));
    script.AppendW(WSTR("if %KH_SELF_REMOVAL_TRIES% GTR 300 goto Removed\r\n"));
    script.AppendW(WSTR("if %KH_SELF_REMOVAL_TRIES% GTR 20 CHOICE /T 1 /D Y >nul\r\n"));
    script.AppendW(WSTR("goto Repeat\r\n"));
    script.AppendW(WSTR(":Removed\r\n"));
    script.AppendW(WSTR("CHOICE /T 3 /D Y\r\n"));

    String sub = uninstallSubdirW;
    sub.TrimW(WSTR("\\ "));
    for (int lines = 0; !sub.IsEmpty() && lines < kMaxFolderLines; lines++) {
        AppendCommand(script, WSTR("rd "), BatchSafePathW(Joined(installDirW, sub)));
        int slash = sub.FindLastCharW('\\');
        if (slash < 0) break;
        sub.SetLenW(slash);
        sub.TrimRightW(WSTR("\\"));
    }
    AppendCommand(script, WSTR("rd "), BatchSafePathW(installDirW));
    // The batch's own folder can only go once cmd.exe has closed the batch
    // (a file still open keeps its folder non-empty), so a second
    // interpreter removes it a little later. It reads the folder from a
    // variable it inherits: expanded inside its quotes, no character of the
    // path is interpreted.
    AppendBatchSetLineW(script, kFolderVariable, BatchSafePathW(batchFolderW).WStr());
    script.AppendW(WSTR("del "));
    AppendBatchQuotedW(script, batchPath.WStr());
    script.AppendW(WSTR(" & start \"\" /b cmd /c \"CHOICE /T 2 /D Y >nul & rd \"%%"));
    script.AppendW(kFolderVariable);
    script.AppendW(WSTR("%%\"\"\r\n"));
    return script;
}

String SelfRemovalTarget(const String& registeredW, const String& ownPathW, const String& uninstallDirW) {
    if (uninstallDirW.IsEmpty()) return String();
    String folder = path::ComparableFolderW(uninstallDirW);
    const String* candidates[] = {&registeredW, &ownPathW};
    for (const String* candidate : candidates) {
        if (!candidate->IsEmpty() && path::ComparableFolderW(path::FolderW(*candidate)).EqualsIW(folder.WStr()))
            return *candidate;
    }
    return String();
}

void StartSelfRemoval(const String& registeredW) {
    InstallSession& s = Session();
    wchar_t own[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, own, sizeof(own) / sizeof(own[0]));
    String uninstaller = SelfRemovalTarget(registeredW, String((const wchar16*)own, (int)n), s.UninstallDirW);
    if (uninstaller.IsEmpty()) return;

    String folder;
    if (!CreatePrivateTempFolder(folder)) return;
    String batchPath = Joined(folder, String(kBatchName));
    String script = BuildSelfRemovalScript(uninstaller, s.InstallDirW, UninstallSubdirW(), batchPath, folder);
    File file;
    if (file.OpenW(batchPath.WStr(), kCreateAlways | kOpenNoRead | kOpenWideName) != 0 ||
        !file.WriteAll(EncodeBatchScript(script)) || !file.Close()) {
        RemovePrivateTempFolder(folder);
        return;
    }

    String shortPath = path::ShortNameW(batchPath);
    if (shortPath.IsEmpty()) shortPath = batchPath;
    String command;
    command.AppendW(WSTR("\""));
    command.AppendW(CommandInterpreterPath().WStr());
    // A command line is not a batch line (no %% collapsing): plain quotes.
    command.AppendW(WSTR("\" /c \""));
    command.AppendW(shortPath.WStr());
    command.AppendW(WSTR("\""));
    // The batch's own folder must not be its working folder, or "rd" of it fails.
    String workFolder = folder;
    int slash = workFolder.FindLastCharW('\\');
    if (slash > 0) workFolder.SetLenW(slash);
    uint32_t started = RunProgram((const wchar_t*)command.WStr(), kRunNewConsole | kRunHidden,
                                  (const wchar_t*)workFolder.WStr());
    if (started == kRunFailed) {
        ShellOpen((const wchar_t*)batchPath.WStr(), nullptr, (const wchar_t*)workFolder.WStr(), L"open", SW_HIDE);
    }
}

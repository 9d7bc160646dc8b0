#include "actions/batch_runner.h"

#include "package/product_flags.h"

#include <windows.h>

#include "base/error_text.h"
#include "base/file.h"
#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/process.h"
#include "base/sysinfo.h"
#include "actions/batch_variables.h"
#include "records/install_log.h"
#include "actions/private_temp_folder.h"
#include "package/session_folder_variables.h"
#include "package/session_values.h"
#include "ui/message_boxes.h"
#include "ui/progress_window.h"

namespace {

constexpr wchar_t kScriptName[] = L"SETUPBAT.BAT";
constexpr wchar_t kCaptureName[] = L"cs_batch.log";

// Where the batch runs: the installation folder once it exists, else a new
// folder of its own in Temp (see private_temp_folder.h for why).
struct WorkFolder {
    String path;  // UTF-16
    bool isPrivate = false;

    bool Prepare() {
        String installDir = InstallDirW();
        if (!installDir.IsEmpty() && dir::ExistsW(installDir)) {
            path = installDir;
            return true;
        }
        isPrivate = CreatePrivateTempFolder(path);
        return isPrivate;
    }
    ~WorkFolder() {
        if (isPrivate) RemovePrivateTempFolder(path);
    }
    String Join(const wchar_t* name) const { return path::JoinW(path, String(name)); }
};

// The script or capture file as the interpreter's command line names it.
// With the interpreter started in the work folder a relative name carries no
// characters of the folder that cmd.exe could read as syntax ("&", "%", ...).
// cmd.exe cannot start in a UNC folder, so there the short path is quoted.
void AppendCommandLinePath(String& line, const WorkFolder& folder, const wchar_t* name) {
    if (!folder.path.StartsWithW(L"\\\\")) {
        line.AppendW(L".\\");
        line.AppendW(name);
        return;
    }
    String shortPath = path::ShortNameW(folder.Join(name));
    line.AppendCharW('"');
    line.AppendW(shortPath.WStr());
    line.AppendCharW('"');
}

void ReportBatchError(const wchar16* format, const String& pathW, const String& errorW) {
    String message;
    message.FormatW(format, pathW.WStr(), errorW.WStr());
    if (!AutomaticMode() || (ProductFlags() & pkg::kFlagErrorsInAutomaticMode))
        ShowMessage(message, String(L"Error"), MB_OK | MB_ICONERROR);
    String narrow;
    message.ToNarrow(narrow, 0, "?");
    narrow.Append("\r\n");
    AppendLog(narrow);
}

bool IsPauseLine(const String& line) {
    String t(line);
    // Trimming on both sides of the "@" removal lets "  @ pause " match. "pause >nul" is no match,
    // because the whole remaining line has to equal PAUSE.
    t.Trim(" \r\n\t");
    t.RemoveLeadingChar('@');
    t.Trim(" \r\n\t");
    return t.EqualsI("PAUSE");
}

// Starts the interpreter and waits, pumping window messages every 75 ms so
// the background and progress windows repaint while the batch runs.
bool StartAndWait(const String& commandLine, const WorkFolder& folder, bool hidden, DWORD* error) {
    unsigned options = kRunWait | kRunPumpMessages | (hidden ? kRunHidden : 0);
    // Any result other than kRunFailed counts as started, so a batch that ends with an error code
    // still gives true.
    if (RunProgram(commandLine.WStr(), options, folder.path.WStr()) != kRunFailed) return true;
    *error = GetLastError();
    return false;
}

// 0 or the file error code.
int WriteWholeFile(const String& pathW, const String& data) {
    File file;
    int code = file.Open(pathW, kCreateAlways | kOpenWideName);
    if (code != kFileOk) return code;
    // The result is kept until after Close, so the file is closed whether or not the write worked.
    // Empty data is valid and leaves an empty file, which is how the capture file is created.
    bool ok = file.Write(data);
    file.Close();
    return ok ? kFileOk : kFileWriteFailed;
}

// Output is optional: a capture that cannot be opened or read is skipped silently. Trimming first
// means that output of nothing but blank lines adds nothing to the log.
void LogCapturedOutput(const String& capturePath) {
    String output;
    File file;
    if (file.Open(capturePath, kOpenExisting | kOpenWideName | kOpenNoWrite | kOpenShareRead) != kFileOk ||
        !file.ReadAll(output))
        return;
    output.TrimRight(" \r\n\t");
    if (output.IsEmpty()) return;
    output.Append("\r\n\r\n");
    AppendLog(output);
}

}  // namespace

String CommandInterpreterPath() {
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = ExpandEnvironmentStringsW(L"%comspec%", buffer, ARRAYSIZE(buffer));
    // ExpandEnvironmentStringsW returns the size it needs, so a count above the buffer size means
    // the text did not fit. An undefined variable is left as written, which is why the result is
    // compared with "%comspec%" itself.
    if (n > 0 && n <= ARRAYSIZE(buffer) && buffer[0] && lstrcmpiW(buffer, L"%comspec%") != 0)
        return String((const wchar16*)buffer);
    if (GetSystemVersion().platform == kPlatformWin9x)
        return path::JoinW(FolderPath(SpecialFolder::Windows), String(L"command.com"));
    return path::JoinW(FolderPath(SpecialFolder::System32Bit), String(L"cmd.exe"));
}

String EncodeBatchScript(const String& wideScript) {
    return EncodeBatchScript(wideScript, GetSystemVersion().Is7OrLater());
}

String EncodeBatchScript(const String& wideScript, bool windows7OrLater) {
    String narrow;
    // Pure ASCII has the same bytes in both code pages, so it takes the 1252 branch on any system.
    // Before Windows 7, characters that 1252 lacks become "?".
    if (windows7OrLater && !wideScript.IsAsciiW()) {
        wideScript.ToNarrow(narrow, 65001, nullptr);
        // The code-page line ends up ahead of "@echo off", so it needs its own "@" to stay off the
        // console.
        narrow.Prepend("@chcp 65001 >nul\r\n");
    } else {
        wideScript.ToNarrow(narrow, 1252, "?");
        narrow.Prepend("@chcp 1252 >nul\r\n");
    }
    return narrow;
}

String RemovePauseLines(const String& text) {
    String result;
    const char* p = text.CStr();
    const char* end = p + text.Len();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n' && *lineEnd != 0) ++lineEnd;
        String line(p, int(lineEnd - p));
        if (!IsPauseLine(line)) {
            result.Append(line);
            result.Append("\r\n");
        }
        // CR LF and LF CR end one line; a lone CR, LF or NUL another.
        if (lineEnd < end) {
            // A second character is taken only when it differs from the first. "a\r\n\r\nb"
            // therefore keeps its empty line, and "\n\n" counts as two line ends.
            char c = *lineEnd++;
            if (lineEnd < end && ((c == '\r' && *lineEnd == '\n') || (c == '\n' && *lineEnd == '\r')))
                ++lineEnd;
        }
        p = lineEnd;
    }
    return result;
}

void AppendBatchAddition(String& text, const String& addition) {
    if (addition.IsEmpty()) return;
    // A lone CR counts as a line break here, as it does in RemovePauseLines. An empty text simply
    // becomes the addition, without a leading blank line.
    if (!text.IsEmpty() && !text.EndsWith("\r") && !text.EndsWith("\n")) text.Append("\r\n");
    text.Append(addition);
}

bool RunBatch(const String& text, bool hidden, const char* label) {
    if (text.IsEmpty()) return true;
    if (label) AppendLogConcat("\r\nRunning ", label, "...\r\n", nullptr);

    String interpreter = CommandInterpreterPath();
    if (!file::ExistsW(interpreter)) {
        String narrow;
        interpreter.ToNarrow(narrow, 0, "?");
        AppendLogConcat("The CLI ", narrow.CStr(), " does not exist!\r\n", nullptr);
        return false;
    }

    String script;
    script.AppendW(L"@echo off\r\n");
    AppendBatchSetLines(script, SessionFolderVariables());
    String commands = (AutomaticMode() || hidden) ? RemovePauseLines(text) : text;
    String commandsW;
    commands.ToWide(commandsW, 1252);
    script.AppendW(commandsW.WStr(), commandsW.WLen());
    String encoded = EncodeBatchScript(script);
    encoded.NormalizeLineEndings();
    encoded.EnsureLineBreak();

    WorkFolder folder;
    if (!folder.Prepare()) {
        DWORD error = GetLastError();
        ReportBatchError(WSTR("Unable to create batch file \"%s\".\r\n\r\n%s"),
                         path::JoinW(FolderPath(SpecialFolder::Temp), String(kScriptName)), ErrorText(error));
        return false;
    }
    String scriptPath = folder.Join(kScriptName);
    int writeError = WriteWholeFile(scriptPath, encoded);
    if (writeError != 0) {
        ReportBatchError(WSTR("Unable to create batch file \"%s\".\r\n\r\n%s"), scriptPath,
                         FileErrorTextW(writeError));
        return false;
    }

    String argument;
    AppendCommandLinePath(argument, folder, kScriptName);
    String capturePath;
    if (label) {
        capturePath = folder.Join(kCaptureName);
        int captureError = WriteWholeFile(capturePath, String());
        if (captureError != 0) {
            String errorText;
            errorText = FileErrorText(captureError);
            AppendLogConcat("Failed to create batch output capture file.  ", errorText.CStr(), "\r\n",
                            nullptr);
            capturePath.Clear();
        } else {
            argument.AppendW(L" > ");
            AppendCommandLinePath(argument, folder, kCaptureName);
        }
    }
    // cmd.exe drops the first and the last quote of a /c command that has
    // more than two: one extra pair keeps quoted paths whole.
    if (argument.FindCharW('"') >= 0) {
        argument.PrependW(L"\"");
        argument.AppendCharW('"');
    }
    String commandLine;
    commandLine.FormatW(L"\"%s\" /c %s", interpreter.WStr(), argument.WStr());

    DWORD error = 0;
    PaintProgressNow();  // the status set for this batch, before it runs
    bool started = StartAndWait(commandLine, folder, hidden, &error);
    if (!started) {
        ReportBatchError(WSTR("Unable to launch batch file \"%s\".\r\n\r\n%s"), scriptPath,
                         ErrorText(error));
    } else if (!capturePath.IsEmpty()) {
        LogCapturedOutput(capturePath);
    }
    if (!capturePath.IsEmpty()) file::DeleteW(capturePath, kDeleteAtRestartOnFail);
    file::DeleteW(scriptPath);
    return started;
}

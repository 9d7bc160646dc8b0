/*
 * Writes the SET lines by walking a fixed table of names and finding a value for each. OwnValue is
 * asked first, and names it does not handle are looked up in FolderVariables::kNames. A name
 * without a value still gets its line, with nothing after the "=". DriveOfW and VersionPieceW
 * depend only on the strings passed to them.
 */
#include "actions/batch_variables.h"

#include <windows.h>

#include <string.h>

#include "package/folder_variables.h"
#include "actions/batch_quote.h"

namespace {

constexpr int kBatchVariableCount = 41;

String OwnPathW(const FolderVariables& variables) {
    if (!variables.installerPathW.IsEmpty()) return variables.installerPathW;
    wchar_t buffer[MAX_PATH * 2];
    // Without a recorded installer path, the running program's own path is used. n is the length
    // without the terminator, or 0 on failure.
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
    return String((const wchar16*)buffer, int(n));
}

// The values whose batch form differs from the folder variable: the drives
// keep their colon, and the old version's pieces skip empty ones.
bool OwnValue(const FolderVariables& variables, const char* name, String* value) {
    if (!strcmp(name, "InstallDrive")) {
        *value = DriveOfW(variables.installDirW);
    } else if (!strcmp(name, "InstallerDrive")) {
        *value = DriveOfW(OwnPathW(variables));
    } else if (!strcmp(name, "OldVersionMajor")) {
        *value = VersionPieceW(variables.oldVersionW, 0);
    } else if (!strcmp(name, "OldVersionMinor")) {
        *value = VersionPieceW(variables.oldVersionW, 1);
    } else {
        // False means "not one of these names", not "empty". InstallDrive for a UNC folder returns
        // true with an empty value, which keeps the caller from looking further.
        return false;
    }
    return true;
}

int FolderVariableIndex(const char* name) {
    for (int i = 0; i < FolderVariables::kCount; ++i) {
        const char* candidate = FolderVariables::kNames[i];  // "%Name%"
        size_t len = strlen(name);
        // Checking for the closing "%" and the terminator demands a full match: "ProgramsDir" is a
        // prefix of "%ProgramsDir32%" but finds "3" where "%" has to be.
        if (!strncmp(candidate + 1, name, len) && candidate[len + 1] == '%' && candidate[len + 2] == 0) return i;
    }
    return -1;
}

}  // namespace

// The order here is the order of the SET lines. Keep the count equal to the number of names and to
// the size in the header: a larger count would leave null entries, which strcmp cannot take.
const char* const kBatchVariableNames[kBatchVariableCount] = {
    "InstallDir",     "InstallDrive",    "Bits",          "UninstallDir",     "SharedDir",
    "InstallerFilepath", "InstallerDir", "InstallerFilename", "InstallerDrive", "SystemDir",
    "DeviceDir",      "MediaDir",        "FavoritesDir",  "FavoritesAllDir",  "FontDir",
    "DesktopDir",     "DesktopAllDir",   "DocumentDir",   "DocumentAllDir",   "ProductName",
    "ProgramsDir",    "ProgramsDir32",   "ProgramsDir64", "StartMenuAllDir",  "StartMenuChosen",
    "StartMenuDir",   "SMProgramsDir",   "SMProgramsAllDir", "StartupDir",    "StartupAllDir",
    "BootDrive",      "CommonDir",       "CommonDir32",   "CommonDir64",      "Inetpub",
    "AppDataDir",     "AppDataAllDir",   "Version",       "OldVersion",       "OldVersionMajor",
    "OldVersionMinor",
};

String BatchVariableValueW(const FolderVariables& variables, int index) {
    if (index < 0 || index >= kBatchVariableCount) return String();
    const char* name = kBatchVariableNames[index];
    String value;
    if (OwnValue(variables, name, &value)) return value;
    int folderIndex = FolderVariableIndex(name);
    return folderIndex < 0 ? String() : variables.ValueW(folderIndex);
}

void AppendBatchSetLines(String& script, const FolderVariables& variables) {
    for (int i = 0; i < kBatchVariableCount; ++i) {
        String name;
        String(kBatchVariableNames[i]).ToWide(name, 1252);
        AppendBatchSetLineW(script, name.WStr(), BatchVariableValueW(variables, i).WStr());
    }
}

String DriveOfW(const String& path) {
    wchar16 letter = path.AtW(0);
    if (path.AtW(1) != ':') return String();
    // Upper-casing first lets one range check cover both cases: "d:\Data" gives "D:", while
    // "\\server\share" has no colon in second place and gives "".
    if (letter >= 'a' && letter <= 'z') letter = wchar16(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return String();
    wchar16 drive[3] = {letter, ':', 0};
    return String(drive);
}

String VersionPieceW(const String& version, int index) {
    int piece = 0;
    int start = 0;
    int count = version.WLen();
    // Running to i == count closes the last piece, which has no "." after it. For "5..2", index 0
    // gives "5"; the empty stretch between the dots does not advance piece, so index 1 gives "2".
    for (int i = 0; i <= count; ++i) {
        if (i < count && version.AtW(i) != '.') continue;
        if (i > start) {
            if (piece == index) return version.SubstrW(start, i - start);
            ++piece;
        }
        start = i + 1;
    }
    return String();
}

/*
 * Gives the record tests plain Win32 file access, a runner for batch scripts, text conversions,
 * and access to the pending rename list in the registry. SessionScope copies the session's values
 * when it is made and writes them back when it goes, so tests can change the global session
 * freely. The file helpers report failure through an empty string or false and leave it to the
 * test to assert.
 */
#include "tests/unit/records/records_test_support.h"

#include <windows.h>

String NarrowPath(const ScratchFolder& folder, const wchar_t* name) { return Narrow(folder.Path(name)); }

unsigned RunScriptInFolder(const String& folder, const String& script) {
    String bytes;
    // Characters that code page 1252 lacks become "?", so a script with such names would address
    // other files.
    script.ToNarrow(bytes, 1252, "?");
    String path(folder);
    path.AppendW(L"\\run.bat");
    WriteFileBytes(path, bytes.CStr(), bytes.Len());
    // An array rather than a literal pointer, because CreateProcessW may modify the command line.
    wchar_t command[] = L"cmd.exe /c run.bat";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // The folder becomes the current directory, which is how cmd.exe finds run.bat by its bare
    // name.
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, (LPCWSTR)folder.WStr(), &si, &pi))
        return 0xFFFFFFFF;
    // A script still running after a minute is not ended; the code returned is then 259,
    // STILL_ACTIVE.
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

String ReadFileBytes(const String& path) {
    String data;
    // Sharing for writing lets the tests read a file that somebody still has open for writing,
    // provided that handle shares reading.
    HANDLE file = CreateFileW((LPCWSTR)path.WStr(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened looks the same as an empty one. Use PathExists where the
    // difference matters.
    if (file == INVALID_HANDLE_VALUE) return data;
    DWORD size = GetFileSize(file, nullptr);
    data.SetLenExact(int(size));
    DWORD read = 0;
    if (size && !ReadFile(file, data.Data(), size, &read, nullptr)) read = 0;
    // Cut to what was really read; after a failed read that is nothing.
    data.SetLen(int(read));
    CloseHandle(file);
    return data;
}

String ReadFileText(const String& path) {
    String wide;
    ReadFileBytes(path).ToWide(wide, 1252);
    return wide;
}

bool WriteFileBytes(const String& path, const char* bytes, int len) {
    // Nothing is shared while writing, so a reader polling for this file cannot see half of its
    // content. An existing file is replaced.
    HANDLE file = CreateFileW((LPCWSTR)path.WStr(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Zero bytes still leave an empty file behind and count as success, while a short write counts
    // as failure.
    bool ok = len == 0 || (WriteFile(file, bytes, len, &written, nullptr) && int(written) == len);
    CloseHandle(file);
    return ok;
}

// True for folders as well as files.
bool PathExists(const String& path) { return GetFileAttributesW((LPCWSTR)path.WStr()) != INVALID_FILE_ATTRIBUTES; }

std::string NarrowForTest(const String& wide) {
    String narrow;
    // 65001 is UTF-8, so names outside the ANSI code page stay readable in failure messages.
    wide.ToNarrow(narrow, 65001, nullptr);
    return std::string(narrow.CStr(), narrow.Len());
}

String Wide(const char* ascii) {
    String wide;
    String(ascii).ToWide(wide, 1252);
    return wide;
}

String Narrow(const String& wide) {
    String narrow;
    // Code page 0 is the system's ANSI one. A path with characters outside it comes back with "?"
    // and no longer names the same file.
    wide.ToNarrow(narrow, 0, "?");
    return narrow;
}

namespace {
constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPending[] = L"PendingFileRenameOperations";
}  // namespace

Vector<String> PendingOperationTexts() {
    Vector<String> texts;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return texts;
    DWORD type = 0, size = 0;
    // The first query asks for the size alone, the second fetches the data into a buffer of that
    // size.
    if (RegQueryValueExW(key, kPending, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        String data;
        data.SetLenExact(int(size));
        RegQueryValueExW(key, kPending, nullptr, &type, (BYTE*)data.Data(), &size);
        const wchar_t* p = (const wchar_t*)data.CStr();
        int count = int(size / 2);
        // Drops the zero that ends the whole list. "A", 0, 0, 0 is then read as "A" and an empty
        // text, without a third one at the end. Empty texts matter here: in this value they mean
        // that the file before them is to be deleted.
        if (count > 0 && p[count - 1] == 0) --count;
        int start = 0;
        for (int i = 0; i < count; ++i)
            if (p[i] == 0) {
                texts.Add(String((const wchar16*)p + start, i - start));
                start = i + 1;
            }
        // A last text without its zero is kept as well.
        if (start < count) texts.Add(String((const wchar16*)p + start, count - start));
    }
    RegCloseKey(key);
    return texts;
}

void SetPendingOperationTexts(const Vector<String>& texts) {
    HKEY key;
    // Without the right to write this key, nothing is changed and nothing is reported.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (texts.Count() == 0) {
        RegDeleteValueW(key, kPending);
    } else {
        String data;
        for (int i = 0; i < texts.Count(); ++i) {
            data.AppendW(texts[i].WStr(), texts[i].WLen());
            data.AppendCharW(0);
        }
        // The list's own end mark, the one that PendingOperationTexts takes off again. Together
        // they bring a list back unchanged, empty texts included.
        data.AppendCharW(0);
        RegSetValueExW(key, kPending, 0, REG_MULTI_SZ, (const BYTE*)data.CStr(), DWORD(data.Len()));
    }
    RegCloseKey(key);
}

bool PendingOperationsMention(const String& path) {
    Vector<String> texts = PendingOperationTexts();
    String wanted(path);
    wanted.ToUpperW();
    for (int i = 0; i < texts.Count(); ++i) {
        String text(texts[i]);
        text.ToUpperW();
        if (text.ContainsW(wanted.WStr())) return true;
    }
    return false;
}

#include "package/session.h"

// The values kept between constructor and destructor. A further session value that tests change
// needs a field here and a line in both of them, or it leaks into later tests.
struct SessionScope::Saved {
    bool automaticMode;
    uint64_t productFlags;
    uint32_t productFlags2;
    String installDirW, installDirA, uninstallDirW, uninstallDirA, productNameW, productNameA;
    String oldVersionW, oldVersionA;
    pkg::PackageSettings settings;
    String batchAdditions[3];
    bool previousDirExists, sameVersion, upgrade;
};

SessionScope::SessionScope() : saved_(new Saved) {
    Saved& s = *saved_;
    InstallSession& session = Session();
    s.automaticMode = session.automaticMode;
    s.productFlags2 = session.ProductFlags2;
    s.installDirW = session.InstallDirW;
    s.installDirA = session.InstallDirA;
    s.uninstallDirW = session.UninstallDirW;
    s.uninstallDirA = session.UninstallDirA;
    s.productNameW = session.ProductNameW;
    s.productNameA = session.ProductNameA;
    s.oldVersionW = session.OldVersionW;
    s.oldVersionA = session.OldVersionA;
    // The settings are kept as a whole, so flags, versions and strings that a test sets in them
    // need no fields of their own.
    s.settings = session.installer.settings;
    for (int i = 0; i < 3; ++i) s.batchAdditions[i] = session.batchAdditions[i];
    s.previousDirExists = session.previousDirExists;
    s.sameVersion = session.sameVersion;
    s.upgrade = session.upgrade;
}

SessionScope::~SessionScope() {
    Saved& s = *saved_;
    InstallSession& session = Session();
    session.automaticMode = s.automaticMode;
    session.ProductFlags2 = s.productFlags2;
    session.InstallDirW = s.installDirW;
    session.InstallDirA = s.installDirA;
    session.UninstallDirW = s.uninstallDirW;
    session.UninstallDirA = s.uninstallDirA;
    session.ProductNameW = s.productNameW;
    session.ProductNameA = s.productNameA;
    session.OldVersionW = s.oldVersionW;
    session.OldVersionA = s.oldVersionA;
    session.installer.settings = s.settings;
    for (int i = 0; i < 3; ++i) session.batchAdditions[i] = s.batchAdditions[i];
    session.previousDirExists = s.previousDirExists;
    session.sameVersion = s.sameVersion;
    session.upgrade = s.upgrade;
    // Freed last, as s refers to it until the final assignment.
    delete saved_;
}

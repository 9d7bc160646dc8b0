/*
 * Makes a uniquely named folder under Temp and later deletes it. CreatePrivateTempFolder asks
 * ProcessIsElevated once, then tries names until CreateFolder succeeds, using the restricted
 * access list if the process is elevated. It chooses between retrying and giving up by the last
 * error, so CreateFolder has to leave that value intact. A failed run hands back an empty path,
 * which RemovePrivateTempFolder ignores.
 */
#include "actions/private_temp_folder.h"

#include <windows.h>
#include <sddl.h>

#include "actions/deletion.h"

namespace {

// Administrators and SYSTEM, full control, inherited by files and folders;
// "P" protects the list from the parent's entries.
constexpr wchar_t kAdminsAndSystemOnly[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
constexpr int kNameAttempts = 100;

String TempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(ARRAYSIZE(buffer), buffer);
    // A result above the buffer size is the length needed, not the length of a path, so the buffer
    // is not used then.
    if (n == 0 || n > ARRAYSIZE(buffer)) return String(L"c:\\temp\\");
    return String(buffer);
}

bool CreateFolder(const String& path, bool restricted) {
    if (!restricted) return CreateDirectoryW((LPCWSTR)path.WStr(), nullptr) != 0;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminsAndSystemOnly, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    bool created = CreateDirectoryW((LPCWSTR)path.WStr(), &attributes) != 0;
    // LocalFree may change the last error, which CreatePrivateTempFolder reads to choose between
    // another name and giving up.
    DWORD error = GetLastError();
    LocalFree(descriptor);
    SetLastError(error);
    return created;
}

}  // namespace

bool ProcessIsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    bool known = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
    CloseHandle(token);
    // Where the system does not know TokenElevation the query fails, and group membership decides
    // instead.
    if (known) return elevation.TokenIsElevated != 0;
    // Before Vista an administrator's token always carries its rights.
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                  0, 0, 0, 0, &admins))
        return false;
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, admins, &member)) member = FALSE;
    FreeSid(admins);
    return member != 0;
}

bool CreatePrivateTempFolder(String& folder) {
    String temp = TempFolder();
    bool restricted = ProcessIsElevated();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    DWORD seed = GetCurrentProcessId() ^ counter.LowPart ^ GetTickCount();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // Unsigned arithmetic wraps, and each attempt formats the new seed as eight hex digits:
        // 0x1A2B gives KHB00001A2B.tmp.
        seed = seed * 1664525u + 1013904223u;
        String candidate(temp);
        candidate.AppendFormatW(L"KHB%08X.tmp", (unsigned)seed);
        // CreateDirectory fails on an existing name, so nobody can have
        // prepared this folder for us.
        if (CreateFolder(candidate, restricted)) {
            folder = candidate;
            return true;
        }
        DWORD error = GetLastError();
        // Only a taken name is worth another try; a missing or write-protected Temp would refuse
        // the next name too.
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
    }
    folder.Clear();
    return false;
}

void RemovePrivateTempFolder(const String& folder) {
    if (!folder.IsEmpty()) RemoveTree(folder, 0);
}

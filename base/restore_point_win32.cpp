/*
 * Asks System Restore for a restore point before an installation and closes it afterwards, finding
 * the API at run time. BeginRestorePoint sets up COM security first, then calls the API and keeps
 * the sequence number it reports. EndRestorePoint passes that number back, so it does nothing
 * unless a begin has succeeded in this process. Just one number is held, and the next successful
 * begin replaces it.
 */
#include <windows.h>

#include "base/error_text.h"
#include "base/restore_point.h"
#include "base/crash_guard.h"
#include "base/dll.h"

namespace {

#pragma pack(push, 1)
// srrestoreptapi.h, which MinGW lacks.
struct RestorePointInfo {
    DWORD eventType;
    DWORD restorePointType;
    INT64 sequenceNumber;
    WCHAR description[256];
};
struct RestoreStatus {
    DWORD status;
    // Needs the packing: by default alignment would put this field at offset 8, while the API
    // writes it at 4.
    INT64 sequenceNumber;
};
#pragma pack(pop)

constexpr DWORD kBeginSystemChange = 100;
constexpr DWORD kEndSystemChange = 101;
constexpr DWORD kApplicationInstall = 0;

typedef BOOL(WINAPI* SetRestorePoint)(RestorePointInfo*, RestoreStatus*);

SetRestorePoint SetRestorePointFunction(String* error) {
    // Both statics are set on first use and keep a failure too, so a missing DLL is not looked for
    // again.
    static HMODULE srclient = LoadSystemLibrary(L"srclient.dll");
    if (!srclient) {
        if (error) error->AssignW(L"System Restore is not present.");
        return nullptr;
    }
    static SetRestorePoint set =
        SystemFunction<SetRestorePoint>(L"srclient.dll", "SRSetRestorePointW");
    if (!set && error) error->AssignW(L"SRSetRestorePointW is not present.");
    return set;
}

bool gHaveSequence = false;
INT64 gSequence = 0;

}  // namespace

bool BeginRestorePoint(const wchar_t* description, String* error) {
    String comError;
    if (!SetProcessComSecurity(&comError)) {
        error->AssignW(L"Failed to initialize COM security: ");
        error->Append(comError);
        return false;
    }
    SetRestorePoint set = SetRestorePointFunction(error);
    if (!set) return false;
    RestorePointInfo info{};
    info.eventType = kBeginSystemChange;
    info.restorePointType = kApplicationInstall;
    // The count includes the terminator, so a longer description is cut to 255 characters.
    lstrcpynW(info.description, description ? description : L"", 256);
    RestoreStatus status{};
    BOOL ok = FALSE;
    if (!CrashGuarded([&] { ok = set(&info, &status); })) {
        error->AssignW(L"Crashed");
        SetLastError(kErrorCrashed);
        return false;
    }
    if (ok) {
        gSequence = status.sequenceNumber;
        gHaveSequence = true;
        return true;
    }
    if (status.status == ERROR_SERVICE_DISABLED) {
        error->AssignW(L"System Restore is turned off.");
    } else {
        error->FormatW(L"Failed, code %u: ", static_cast<unsigned>(status.status));
        error->Append(ErrorText(status.status));
    }
    // Set last, since building the message above may change the last error.
    SetLastError(status.status);
    return false;
}

bool EndRestorePoint() {
    if (!gHaveSequence) return false;
    SetRestorePoint set = SetRestorePointFunction(nullptr);
    if (!set) return false;
    RestorePointInfo info{};
    info.eventType = kEndSystemChange;
    info.restorePointType = kApplicationInstall;
    info.sequenceNumber = gSequence;
    // Cleared before the call, so a begin is ended at most once even if the call fails.
    gHaveSequence = false;
    RestoreStatus status{};
    BOOL ok = FALSE;
    CrashGuarded([&] { ok = set(&info, &status); });  // false after a crash
    return ok != 0;
}

#include "net/notification.h"

#include <windows.h>

#include "base/crash_guard.h"
#include "base/fr_thread.h"
#include "net/http_client.h"
#include "net/internet_request.h"
#include "package/session.h"
#include "package/session_values.h"

namespace {

// No UI, reload, no cache write, body not read, no connection check.
constexpr unsigned kNotificationOptions = 0x13A;

struct NotificationJob {
    String url;
    DWORD started = 0;
};

NotificationJob& Job() {
    static NotificationJob job;
    return job;
}

// After 3000 ms this gives 7000; past the limit it gives 0, not a negative number.
int TimeLeft(const NotificationJob& job) {
    int used = int(GetTickCount() - job.started);
    return used >= kNotificationTimeLimitMs ? 0 : kNotificationTimeLimitMs - used;
}

void Request(const NotificationJob& job) {
    // The result can be ignored: without a handle InternetRequest fails and the fallback below
    // gets its turn.
    StartInternet();
    if (InternetRequest(job.url, nullptr, kNotificationOptions, TimeLeft(job))) return;
    String url(job.url);
    url.Trim();
    int left = TimeLeft(job);
    if (!url.StartsWithI("http:") || left == 0) return;
    // Gets only what the first attempt left: 6000 ms if that took 4000.
    OneShotRequest(url, nullptr, left);
}

DWORD WINAPI NotificationThread(void*) {
    // A fault in the system's Internet code ends the request, not the run.
    MarkThreadHandledQuietly(GetCurrentThreadId());
    CrashGuarded([] { Request(Job()); });
    return 0;
}

}  // namespace

String NotificationUrl(const String& address, const String& version) {
    String url(address);
    url.ReplaceAll("%version%", version.CStr(), kFindIgnoreCase);
    return url;
}

void StartNotificationRequest(const String& address, const String& version) {
    InstallSession& s = Session();
    if (address.IsEmpty() || s.notifyThread) return;
    NotificationJob& job = Job();
    job.url = NotificationUrl(address, version);
    job.started = GetTickCount();
    // If the thread cannot be created this stays null, and the wait returns at once.
    s.notifyThread = CreateThread(nullptr, 0, NotificationThread, nullptr, 0, nullptr);
}

const String& InstallNotificationAddress() {
    const InstallSession& s = Session();
    const pkg::PackageSettings& settings = Settings();
    return s.upgrade ? settings.notifyUpgrade
           : s.downgrade ? settings.notifyDowngrade
           : s.previousDirExists ? settings.notifyReinstall
                           : settings.notifyInstall;
}

const String& UninstallNotificationAddress() { return Settings().notifyUninstall; }

void StartInstallNotification() { StartNotificationRequest(InstallNotificationAddress(), VersionA()); }

void StartUninstallNotification() { StartNotificationRequest(UninstallNotificationAddress(), VersionA()); }

void WaitForNotificationRequest() {
    InstallSession& s = Session();
    if (!s.notifyThread) return;
    HANDLE thread = static_cast<HANDLE>(s.notifyThread);
    // left is between 0 and 10000, so the wait lasts at most 10500 ms.
    int left = TimeLeft(Job());
    // A little beyond the limit, so that a request ending right at it still
    // finishes; past that the process ends with the thread.
    WaitForSingleObject(thread, DWORD(left + 500));
    CloseHandle(thread);
    s.notifyThread = nullptr;
}

#include "system/component_registration.h"

#include "base/crash_guard.h"
#include "base/error_text.h"
#include "base/path.h"
#include "package/install_run.h"
#include "records/install_log.h"
#include "system/component_code.h"
#include "system/component_status.h"

namespace {

void NoteCrash(const char* what, const String& path) {
    AppendLog("CRASHED!\r\n");
    FailureSummary().AppendList("Crashed while registering ", what, " ", path::Name(path).CStr(), "\r\n", nullptr);
}

}  // namespace

void RegisterComServers() {
    const Vector<String>& files = CurrentInstallRun().comFiles;
    for (int i = 0; i < files.Count(); ++i) {
        const String& path = files[i];
        String pathW = path::NarrowToWide(path);
        AppendLogFormat("Registering COM File \"%s\"...", path.CStr());
        ShowComponentStatus(pathW);
        uint32_t result = 0;
        if (!CrashGuarded([&] { result = RegisterComServer(pathW); })) {
            NoteCrash("COM file", path);
            continue;
        }
        if (result == 0) AppendLog("OK\r\n");
        else AppendLogFormat("FAILED, code %d\r\n", int(result));
    }
}

void RegisterTypeLibraries() {
    const Vector<String>& files = CurrentInstallRun().typeLibraries;
    for (int i = 0; i < files.Count(); ++i) {
        const String& path = files[i];
        String pathW = path::NarrowToWide(path);
        AppendLogFormat("Registering Type Library \"%s\"...", path.CStr());
        ShowComponentStatus(pathW);
        long hr = 0;
        if (!CrashGuarded([&] { hr = RegisterTypeLibrary(pathW); })) {
            NoteCrash("TLB file", path);
            continue;
        }
        if (hr >= 0) AppendLog("OK\r\n");
        else AppendLogConcat("FAILED\r\n", HResultTextA(hr).CStr(), "\r\n", nullptr);
    }
}

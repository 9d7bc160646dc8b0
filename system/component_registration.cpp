/*
 * Registers the run's COM servers and type libraries file by file, with one log entry for each.
 * Both public functions pass their list and a callback to one shared loop, which logs the start,
 * shows the status, runs the callback under a crash guard and appends the ending it returns.
 */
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

// Each file under its own guard; outcome gives the end of its log line, or
// sets crashed.
template <typename F> void RegisterEach(const Vector<String>& files, const char* logFormat, const char* what,
                                        F outcome) {
    for (int i = 0; i < files.Count(); ++i) {
        const String& path = files[i];
        String pathW = path::NarrowToWide(path), end;
        AppendLogFormat(logFormat, path.CStr());
        ShowComponentStatus(pathW);
        bool crashed = false;
        // A crash arrives in two ways: this guard catches it, as when a server faults while
        // loading, or the registration code caught it itself and set crashed. In both cases end is
        // dropped.
        if (!CrashGuarded([&] { end = outcome(pathW, &crashed); }) || crashed) {
            NoteCrash(what, path);
            continue;
        }
        AppendLog(end);
    }
}

}  // namespace

void RegisterComServers() {
    RegisterEach(CurrentInstallRun().comFiles, "Registering COM File \"%s\"...", "COM file", [](const String& pathW, bool* crashed) {
        uint32_t result = RegisterComServer(pathW, crashed);
        String end("OK\r\n");
        // The code is regsvr32's, even when the server's own entry point was tried afterwards.
        if (result != 0) end.Format("FAILED, code %d\r\n", int(result));
        return end;
    });
}

void RegisterTypeLibraries() {
    RegisterEach(CurrentInstallRun().typeLibraries, "Registering Type Library \"%s\"...", "TLB file",
                 [](const String& pathW, bool*) {
                     long hr = RegisterTypeLibrary(pathW);
                     String end("OK\r\n");
                     if (hr < 0) end.Format("FAILED\r\n%s\r\n", HResultTextA(hr).CStr());
                     return end;
                 });
}

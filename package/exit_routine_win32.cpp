#include "package/exit_routine.h"

#include <windows.h>

namespace {

ExitRoutine gExitRoutine = nullptr;
LONG gExitStarted = 0;

}  // namespace

void SetExitRoutine(ExitRoutine routine) { gExitRoutine = routine; }

// The routine runs once: a fatal error raised inside it ends through here
// again (the fatal handler's way out), and a second run would close what
// the first is closing.
void ExitInstaller(int exitCode) {
    if (gExitRoutine && InterlockedExchange(&gExitStarted, 1) == 0) gExitRoutine(exitCode);
    ExitProcess(static_cast<UINT>(exitCode));
}

/*
 * Ends the process with ExitProcess, after the registered routine if one is set and it returns.
 */
#include "package/exit_routine.h"

#include <windows.h>

namespace {

ExitRoutine gExitRoutine = nullptr;

}  // namespace

void SetExitRoutine(ExitRoutine routine) { gExitRoutine = routine; }

void ExitInstaller(int exitCode) {
    if (gExitRoutine) gExitRoutine(exitCode);
    ExitProcess(static_cast<UINT>(exitCode));
}

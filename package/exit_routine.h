#pragma once

// The one way out of every run: the end of an installation or uninstallation,
// every refusal and cancellation, and the fatal-error handler. What the exit
// routine closes (windows, the running log, the notification request) lives
// on floors above this one, so start-up registers the routine here; before
// that, and in test programs, the process just ends with the code.

typedef void (*ExitRoutine)(int exitCode);
void SetExitRoutine(ExitRoutine routine);

// Runs the registered exit routine, which ends the process.
[[noreturn]] void ExitInstaller(int exitCode);

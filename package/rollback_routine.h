#pragma once

// What an installation that stops midway does before it ends: a cancel, or
// package damage found once the machine has changed. The install sequence
// registers the undoing of its work here when it starts; the cancel routine
// (ui/) and the corrupt-package report run it. Nothing is registered during
// the wizard or an uninstallation.

typedef void (*RollbackRoutine)();
void SetRollbackRoutine(RollbackRoutine routine);

// Runs the registered routine once: whatever stops the run while it works
// (a second cancel, damage it meets) runs nothing more.
void RunRollbackRoutine();

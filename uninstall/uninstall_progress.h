#pragma once

// What the uninstallation shows while it works: the progress window (only
// with ProductFlags 0x0008000000000000), its status line and bar, and the
// pacing that keeps a short step readable. Without the window the calls only
// keep the other windows responsive.

#include "base/fr_core.h"

// The third progress layout, titled with language string 55 and headed with
// 71. Does nothing without the flag.
void OpenUninstallProgress();
// Waits 600 ms of the current step and closes the window (the flag only).
void CloseUninstallProgress();

// A new status text (a language string, or a path while files and folders
// are removed) starts a step for PaceStep.
void UninstallStatus(int stringId);
void UninstallStatusPath(const String& narrowPath);
void UninstallProgress(int percent);

// Outside automatic mode waits until ms have passed since the current step
// began, keeping the windows responsive; returns at once when no step has
// begun or a quit message arrives.
void PaceStep(unsigned ms);

#pragma once

// The progress window: a modeless dialog with a prompt, a bar from 0 to 100,
// a status line and Cancel, shown while the installation works on the main
// thread. Every routine here also drains the thread's message queue, so the
// windows stay responsive between install steps. Without the window (the
// package did not ask for one, or it could not be made) the routines only
// process messages.

#include "base/fr_core.h"

void CreateProgressWindow();
void DestroyProgressWindow();  // a second call does nothing

void SetProgressPercent(int percent);
// Status line from string n of the string table; starts a new stage.
void SetProgressStatus(int stringNumber);
// Status line from a text (narrow: a path in the narrow-path form); the stage
// start is kept. Called once per file, it processes messages only once per
// tick (ProcessMessagesOnTick).
void SetProgressStatusText(const String& narrowText);
void SetProgressStatusTextW(const String& wideText);

// Paints a pending status line and bar now. The frame timer that shows the
// last text only fires while messages are processed: before a call that
// blocks the thread (an MSI package, a driver, a registration, a batch) the
// text would stay unpainted for the whole call.
void PaintProgressNow();

// Keeps the current stage visible for the package's minimum step time; does
// nothing in automatic mode.
void WaitMinimumStepTime();

// Removes and dispatches every waiting message; true when a quit was seen.
// A cancel the user confirmed meanwhile is carried out here (and before the
// window is destroyed), between two steps of the work.
bool ProcessPendingMessages();
// The same, when a tick (10 ms) has passed since the queue was last
// processed; false otherwise. For loops over many small items.
bool ProcessMessagesOnTick();

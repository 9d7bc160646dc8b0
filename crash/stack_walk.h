#pragma once

// The call stack of a recorded processor state, through the system's debug
// help library when it is there.

#include <windows.h>

#include "base/fr_core.h"
#include "crash/module_list.h"

// Appends one line per frame ("%08X %08X MODULE symbol"), at most 100;
// nothing when the debug help functions are missing. thread is the thread
// the state belongs to.
void WalkStack(const CONTEXT& context, HANDLE thread, const Vector<ProcessModule>& modules, String& out);

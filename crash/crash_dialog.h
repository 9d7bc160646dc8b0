#pragma once

// The "Illegal Operation" dialog: the report, Copy Report, Exit, and
// Inform Us with the user's e-mail address and comments.

#include "base/fr_core.h"

struct CrashDialogAnswer {
    bool informUs = false;
    String email;     // ANSI code page, as typed
    String comments;
};

// layout: 0 plain, 1 side picture, 2 header band. contact fills the
// message; with canInform false "Inform Us" is disabled.
CrashDialogAnswer ShowCrashDialog(const String& report, const String& contact, bool canInform, int layout);

#pragma once

// System restore points around an installation, and the process-wide COM
// security that System Restore requires of its callers.

#include "base/fr_core.h"

// Starts a restore point ("application install"); on failure *error says why
// ("System Restore is not present.", "System Restore is turned off.", ...).
bool BeginRestorePoint(const wchar_t* description, String* error);
// Ends the restore point begun last; false when there is none.
bool EndRestorePoint();

// CoInitializeSecurity with an access list for Administrators, Local Service,
// Network Service, Self and Local System; once per process. On failure *error
// names the step that failed.
bool SetProcessComSecurity(String* error);

#pragma once

// The fatal report's message box can fail to appear: a session without a
// desktop, or one whose desktop is still starting or already closing when
// the box is made (seen under load in test prefixes). The box is tried again
// for a few seconds; a report that still cannot be shown is written to
// "Keelhold Setup Error.LOG" in the user's temporary folder (replaced each
// time), so that the code it carries is not lost with it.

#include <windows.h>

// MessageBoxW's answer, or 0 when the box never appeared and the report went
// to the file.
int ShowOrRecordReport(HWND owner, const wchar_t* text, const wchar_t* caption, unsigned flags);

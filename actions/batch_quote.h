#pragma once

// Text that reaches cmd.exe inside a batch line. Folder names are chosen by
// users and product names by publishers; "C:\Tom & Jerry" written bare runs
// "Jerry". These helpers put a value into a line so that it arrives verbatim
// and nothing in it is run or expanded.

#include "base/fr_core.h"

// Appends value (UTF-16) to script (UTF-16) as one double-quoted stretch:
// "%" is doubled (the batch file's percent expansion), quotes inside the
// value are kept, and wherever such a quote leaves cmd.exe's quoted state the
// characters it still interprets (& | < > ( ) ^) are escaped with "^". Line
// breaks and other control characters, which would end the line, are dropped.
void AppendBatchQuotedW(String& script, const wchar16* value);

// SET "name=value" with the value as above, and CR LF. The quoted form of SET
// drops the outer quotes, so %name% holds the value exactly.
void AppendBatchSetLineW(String& script, const wchar16* name, const wchar16* value);

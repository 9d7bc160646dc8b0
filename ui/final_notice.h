#pragma once

// The notice at the end of an installation: a completion message or the
// summary page after success, the offer to open the log after a failure.

#include "base/fr_core.h"

// Returns whether the user asked to see the log (logPath, narrow).
bool ShowFinalNotice(bool failed, const String& logPath);

// The summary page of the wizard, which records the user's choice of
// after-installation actions. Until one is set, success ends with the plain
// completion message.
typedef void (*SummaryPageHandler)();
void SetSummaryPageHandler(SummaryPageHandler show);

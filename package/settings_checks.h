#pragma once

// Settings lists whose damage would otherwise surface only late in the
// install sequence, after files, registry values and associations are
// written. They are checked when the package is read, before anything
// changes.

#include "package/settings.h"

namespace pkg {

// Conditions of kinds 1 to 3 compare file times with a date text; the other
// kinds need none. currentYear places two-digit years.
bool HasDateCondition(const FileDeletion& record);
bool DeletionDateReadable(const FileDeletion& record, int currentYear);

// The local calendar year now, as date conditions read it.
int CurrentLocalYear();

// Every line of the firewall text as the firewall step splits it has its four
// fields.
bool FirewallTextReadable(const String& text);

}  // namespace pkg

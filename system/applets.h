#pragma once

// Control-panel applets: listed in the system's Cpls key right after their
// file is written. The value goes into [Registry] of Uninstall.DAT, whose
// removal step deletes it again.

#include "base/fr_core.h"

// path: narrow path of the .cpl; label: its name in UTF-8, or empty for the
// file name.
void RegisterControlPanelApplet(const String& path, const String& label);

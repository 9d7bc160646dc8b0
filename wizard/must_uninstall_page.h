#pragma once

// The page that asks to uninstall the earlier version before this one can be
// installed. True when the user chose to uninstall.
bool RunMustUninstallPage();

#pragma once

// The product's firewall exceptions: the package's firewall text, one entry
// a line, "port or program;name;protocol bits;flags". Entries added and not
// marked permanent ("1" in the flags) go into [Firewall] of Uninstall.DAT,
// from which the uninstallation removes them again.

#include "base/fr_core.h"
#include "package/text_records.h"

// A line without exactly four fields is package damage.
constexpr int kCorruptFirewallLine = 90;

// The install step: every entry, logged; none is a failure of the run.
void AddFirewallExceptions();

// The uninstall step: every [Firewall] line of Uninstall.DAT.
void RemoveFirewallExceptionsStep();

// The installer's own program, allowed while it requests the notification
// address ("Keelhold Setup Installer"); sets the session's
// firewallExceptionAdded when it was added, so that the exit routine takes
// it away again with RemoveInstallerFromFirewall.
bool AllowInstallerThroughFirewall();
void RemoveInstallerFromFirewall();

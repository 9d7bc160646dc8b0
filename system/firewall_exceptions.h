#pragma once

// The product's firewall exceptions: the package's firewall text, one entry
// a line, "port or program;name;protocol bits;flags". Entries added and not
// marked permanent ("1" in the flags) go into [Firewall] of Uninstall.DAT,
// from which the uninstallation removes them again.

#include "base/fr_core.h"

// One entry of the text. A line without exactly four fields is package
// damage (code 90).
struct FirewallEntry {
    bool isPort = false;
    int port = 0;
    String program;    // narrow, as the package holds it
    String name;       // code page 1252
    int protocols = 0; // 1 TCP, 2 UDP
    bool permanent = false;
};

constexpr int kCorruptFirewallLine = 90;

// false for a line without exactly four fields.
bool ParseFirewallEntry(const String& line, FirewallEntry& entry);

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

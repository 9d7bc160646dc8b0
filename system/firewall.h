#pragma once

// The firewall layer: the system firewall's manager, its local policy and
// current profile, through which programs are allowed and ports opened. The
// classes come from hnetcfg.dll in System32, asked for directly rather than
// through the COM registry, whose per-user part any user may change.
//
// Result codes (0 is success; an exception that already exists counts as
// success, and is reported as such):
//   1 not connected; 2, 3, 4 the manager, the policy, the profile could not
//   be had; 7 empty path or name; 8 no exception object; 10 to 13 a property
//   or the program list; 15 adding the program; 18, 19 the port list, adding
//   the port; 20 removing; 27 an exception was raised inside the call.

#include <cstdint>

#include "base/fr_core.h"

constexpr int kFirewallTcp = 6;   // IP protocol numbers
constexpr int kFirewallUdp = 17;

class FirewallConnection {
  public:
    FirewallConnection() = default;
    ~FirewallConnection() { Disconnect(); }
    FirewallConnection(const FirewallConnection&) = delete;
    FirewallConnection& operator=(const FirewallConnection&) = delete;

    int Connect();
    void Disconnect();
    bool IsConnected() const { return profile_ != nullptr; }

    // pathW, nameW: UTF-16. An exception that is already there is left as
    // it is (name and state are its owner's) and counts as success with
    // *existed set, so that only what was added is taken away again.
    int AddProgram(const String& pathW, const String& nameW, bool* existed = nullptr);
    int RemoveProgram(const String& pathW);
    int OpenPort(int port, int protocol, const String& nameW, bool* existed = nullptr);
    int ClosePort(int port, int protocol);

  private:
    void* profile_ = nullptr;  // INetFwProfile
};

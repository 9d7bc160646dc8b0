#include "system/firewall.h"
#include "system/firewall_exceptions.h"

#include <gtest/gtest.h>

#include "package/session.h"
#include "tests/unit/base/scratch_folder_win32.h"
#include "tests/unit/system/access_list_support.h"

namespace {

// The layer's result codes against the system's firewall. Windows keeps the
// exceptions and removes them here; Wine's firewall accepts every addition,
// keeps nothing and refuses to close a port, which the layer reports.
TEST(FirewallLayer, ResultCodes) {
    CoInitialize(nullptr);
    ScratchFolder scratch;
    String program = scratch.Write(L"tool.exe", "not really a program");
    String name(L"Keelhold layer test");

    FirewallConnection firewall;
    EXPECT_EQ(1, firewall.AddProgram(program, name)) << "not connected";
    EXPECT_EQ(1, firewall.OpenPort(47011, kFirewallTcp, name));
    EXPECT_EQ(1, firewall.ClosePort(47011, kFirewallTcp));
    ASSERT_EQ(0, firewall.Connect());
    EXPECT_TRUE(firewall.IsConnected());
    EXPECT_EQ(7, firewall.AddProgram(String(), name));
    EXPECT_EQ(7, firewall.AddProgram(program, String()));
    EXPECT_EQ(7, firewall.OpenPort(47011, kFirewallTcp, String()));

    // Only what was there before counts as existing: Wine answers every
    // question about a program or port with a blank exception, which is not
    // one, or nothing would ever be recorded for removal.
    bool existed = true;
    EXPECT_EQ(0, firewall.AddProgram(program, name, &existed));
    EXPECT_FALSE(existed);
    EXPECT_EQ(0, firewall.AddProgram(program, name, &existed)) << "an exception that exists counts as success";
    EXPECT_EQ(!RunningUnderWine(), existed) << "and is reported as there before (Wine keeps nothing)";
    existed = true;
    EXPECT_EQ(0, firewall.OpenPort(47011, kFirewallTcp, name, &existed));
    EXPECT_FALSE(existed);
    EXPECT_EQ(0, firewall.OpenPort(47011, kFirewallUdp, name));
    EXPECT_EQ(0, firewall.RemoveProgram(program));
    int closed = RunningUnderWine() ? 20 : 0;
    EXPECT_EQ(closed, firewall.ClosePort(47011, kFirewallTcp));
    EXPECT_EQ(closed, firewall.ClosePort(47011, kFirewallUdp));
    firewall.Disconnect();
    EXPECT_FALSE(firewall.IsConnected());
    EXPECT_EQ(1, firewall.RemoveProgram(program));
    CoUninitialize();
}

// The installer lets itself out for the notification request and the exit
// routine takes the entry away again.
TEST(FirewallLayer, TheInstallersOwnEntryComesAndGoes) {
    CoInitialize(nullptr);
    ScratchFolder scratch;
    InstallSession& s = Session();
    String savedPath = s.ownPathW;
    s.ownPathW = scratch.Write(L"setup.exe", "the installer");
    EXPECT_TRUE(AllowInstallerThroughFirewall());
    EXPECT_TRUE(s.firewallExceptionAdded);
    RemoveInstallerFromFirewall();
    EXPECT_FALSE(s.firewallExceptionAdded);
    s.ownPathW = savedPath;
    CoUninitialize();
}

}  // namespace

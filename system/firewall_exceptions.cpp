/*
 * Turns the package's firewall text into exceptions at installation and takes the recorded ones
 * out at uninstallation. AddFirewallExceptions connects once and hands the connection to
 * AddEntries, which sends each line to OpenPorts or AllowProgram and keeps the raw line in the
 * uninstall records when it succeeded and is not permanent. RemoveFirewallExceptionsStep parses
 * those same lines again, so adding and removing must derive the same path and protocols from a
 * line. The installer's own exception is separate and tied to a session flag.
 */
#include "system/firewall_exceptions.h"

#include "base/crash_guard.h"
#include "base/file_ops.h"
#include "base/path.h"
#include "package/corrupt_report.h"
#include "package/install_run.h"
#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_values.h"
#include "records/install_log.h"
#include "records/uninstall_data.h"
#include "system/firewall.h"

namespace {

String ProgramPath(const String& field) {
    String expanded = field, absolute;
    ExpandSessionVariables(expanded);
    // When Complete fails, the expanded but still relative path comes back; callers get no error
    // from here.
    if (path::IsAbsolute(expanded) || !path::Complete(expanded, InstallDirA(), absolute)) return expanded;
    return absolute;
}

String Wide1252(const String& text) {
    String wide;
    text.ToWide(wide, 1252);
    return wide;
}

int OpenPorts(FirewallConnection& firewall, const FirewallEntry& entry) {
    static const struct { int bit; int protocol; const char* label; } kProtocols[] = {
        {1, kFirewallTcp, "TCP"}, {2, kFirewallUdp, "UDP"}};
    int result = -1;  // neither bit: nothing opened, nothing recorded
    for (const auto& p : kProtocols) {
        if (!(entry.protocols & p.bit)) continue;
        result = firewall.OpenPort(entry.port, p.protocol, Wide1252(entry.name));
        if (result == 0) AppendLogFormat("Added firewall exception: %s port %d\r\n", p.label, entry.port);
        else AppendLogFormat("Failed to open firewall port %d, code %d\r\n", entry.port, result);
    }
    return result;
}

int AllowProgram(FirewallConnection& firewall, const FirewallEntry& entry) {
    String path = ProgramPath(entry.program);
    if (!file::Exists(path)) {
        AppendLogFormat("Failed to add firewall exception for \"%s\": file does not exist\r\n", path.CStr());
        // Not a code of FirewallConnection: AddEntries tests only for 0, so the line stays out of
        // the uninstall records.
        return -1;
    }
    int result = firewall.AddProgram(path::NarrowToWide(path), Wide1252(entry.name));
    if (result == 0) AppendLogConcat("Added firewall exception: ", path.CStr(), "\r\n", nullptr);
    else AppendLogFormat("Failed to add firewall exception for \"%s\", code %d\r\n", path.CStr(), result);
    return result;
}

void AddEntries(FirewallConnection& firewall, const String& text) {
    Vector<String> lines;
    text.Split(lines, "", kSplitAtLineBreak);
    for (int i = 0; i < lines.Count(); ++i) {
        FirewallEntry entry;
        if (!ParseFirewallEntry(lines[i], entry)) pkg::ReportCorruptPackage(kCorruptFirewallLine);
        int result = entry.isPort ? OpenPorts(firewall, entry) : AllowProgram(firewall, entry);
        // Success includes an exception that already existed, so its line is recorded too.
        if (result == 0 && !entry.permanent) UninstallDataRecords().firewall.Add(lines[i]);
    }
}

void RemoveEntry(FirewallConnection& firewall, const String& line) {
    FirewallEntry entry;
    // A line that does not parse is skipped, not reported, so the remaining lines are still
    // handled.
    if (!ParseFirewallEntry(line, entry) || entry.name.IsEmpty()) return;
    if (entry.isPort) {
        // The bits match kProtocols in OpenPorts: 3 closes both TCP and UDP.
        if (entry.protocols & 1) firewall.ClosePort(entry.port, kFirewallTcp);
        if (entry.protocols & 2) firewall.ClosePort(entry.port, kFirewallUdp);
    } else if (!entry.program.IsEmpty()) {
        // No existence check as in AllowProgram: the exception goes by path, even when the program
        // file is already gone.
        firewall.RemoveProgram(path::NarrowToWide(ProgramPath(entry.program)));
    }
}

}  // namespace

void AddFirewallExceptions() {
    const String& text = Settings().firewallPorts;
    if (text.IsEmpty()) return;
    // A fixed target gets its exceptions even without an uninstaller, a removable one only with
    // it.
    if (CurrentInstallRun().removableTarget && !HasProductFlag(pkg::kFlagUninstaller)) return;
    // Declared outside the guarded call, so its destructor disconnects when this function returns.
    FirewallConnection firewall;
    // A crash inside the system's firewall code ends the step quietly.
    CrashGuarded([&] {
        int result = firewall.Connect();
        if (result != 0) {
            AppendLogFormat("Failed to connect to the firewall service: code %d\r\n", result);
            return;
        }
        AddEntries(firewall, text);
    });
}

void RemoveFirewallExceptionsStep() {
    const Vector<String>& lines = UninstallDataRecords().firewall;
    if (lines.IsEmpty()) return;
    FirewallConnection firewall;
    if (firewall.Connect() != 0) return;
    for (int i = 0; i < lines.Count(); ++i) RemoveEntry(firewall, lines[i]);
}

bool AllowInstallerThroughFirewall() {
    FirewallConnection firewall;
    InstallSession& s = Session();
    // Returns before the session flag is touched; only an actual attempt to add sets or clears it.
    if (firewall.Connect() != 0) return false;
    s.firewallExceptionAdded = firewall.AddProgram(s.ownPathW, String(WSTR("Keelhold Setup Installer"))) == 0;
    return s.firewallExceptionAdded;
}

void RemoveInstallerFromFirewall() {
    InstallSession& s = Session();
    if (!s.firewallExceptionAdded) return;
    // Cleared before connecting, so a second call does nothing even if this connection fails.
    s.firewallExceptionAdded = false;
    FirewallConnection firewall;
    if (firewall.Connect() == 0) firewall.RemoveProgram(s.ownPathW);
}

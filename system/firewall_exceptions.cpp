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

// What one entry did: the result of its last call, and what of it is new.
struct EntryOutcome {
    int result = -1;        // -1: nothing tried (no protocol bit, no file)
    int addedProtocols = 0;  // port entries: the protocols this run opened
    bool added = false;
};

void OpenPorts(FirewallConnection& firewall, const FirewallEntry& entry, EntryOutcome& outcome) {
    static const struct { int bit; int protocol; const char* label; } kProtocols[] = {
        {1, kFirewallTcp, "TCP"}, {2, kFirewallUdp, "UDP"}};
    for (const auto& p : kProtocols) {
        if (!(entry.protocols & p.bit)) continue;
        bool existed = false;
        outcome.result = firewall.OpenPort(entry.port, p.protocol, Wide1252(entry.name), &existed);
        if (outcome.result != 0) {
            AppendLogFormat("Failed to open firewall port %d, code %d\r\n", entry.port, outcome.result);
        } else if (existed) {
            AppendLogFormat("Firewall exception already present: %s port %d\r\n", p.label, entry.port);
        } else {
            AppendLogFormat("Added firewall exception: %s port %d\r\n", p.label, entry.port);
            outcome.addedProtocols |= p.bit;
        }
    }
    outcome.added = outcome.addedProtocols != 0;
}

void AllowProgram(FirewallConnection& firewall, const FirewallEntry& entry, EntryOutcome& outcome) {
    String path = ProgramPath(entry.program);
    if (!file::Exists(path)) {
        AppendLogFormat("Failed to add firewall exception for \"%s\": file does not exist\r\n", path.CStr());
        return;
    }
    bool existed = false;
    outcome.result = firewall.AddProgram(path::NarrowToWide(path), Wide1252(entry.name), &existed);
    outcome.added = outcome.result == 0 && !existed;
    if (outcome.result != 0)
        AppendLogFormat("Failed to add firewall exception for \"%s\", code %d\r\n", path.CStr(), outcome.result);
    else if (existed)
        AppendLogConcat("Firewall exception already present: ", path.CStr(), "\r\n", nullptr);
    else
        AppendLogConcat("Added firewall exception: ", path.CStr(), "\r\n", nullptr);
}

// The line as recorded: a port entry names only the protocols this run
// opened, so that removal leaves a protocol that was open before.
String RecordedLine(const String& line, const FirewallEntry& entry, const EntryOutcome& outcome) {
    if (!entry.isPort || outcome.addedProtocols == entry.protocols) return line;
    Vector<String> fields;
    line.Split(fields, ";");
    if (fields.Count() != 4) return line;
    String out;
    out.AppendList(fields[0].CStr(), ";", fields[1].CStr(), ";", nullptr);
    out.AppendInt(outcome.addedProtocols);
    out.AppendList(";", fields[3].CStr(), nullptr);
    return out;
}

void AddEntries(FirewallConnection& firewall, const String& text) {
    Vector<String> lines;
    text.Split(lines, "", kSplitAtLineBreak);
    for (int i = 0; i < lines.Count(); ++i) {
        FirewallEntry entry;
        if (!ParseFirewallEntry(lines[i], entry)) pkg::ReportCorruptPackage(kCorruptFirewallLine);
        EntryOutcome outcome;
        if (entry.isPort) OpenPorts(firewall, entry, outcome);
        else AllowProgram(firewall, entry, outcome);
        if (outcome.result == 0 && outcome.added && !entry.permanent)
            UninstallDataRecords().firewall.Add(RecordedLine(lines[i], entry, outcome));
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
    if (firewall.Connect() != 0) return false;
    bool existed = false;
    int result = firewall.AddProgram(s.ownPathW, String(WSTR("Keelhold Setup Installer")), &existed);
    // An entry that was there before stays at exit: it is not this run's.
    s.firewallExceptionAdded = result == 0 && !existed;
    return result == 0;
}

void RemoveInstallerFromFirewall() {
    InstallSession& s = Session();
    if (!s.firewallExceptionAdded) return;
    // Cleared before connecting, so a second call does nothing even if this connection fails.
    s.firewallExceptionAdded = false;
    FirewallConnection firewall;
    if (firewall.Connect() == 0) firewall.RemoveProgram(s.ownPathW);
}

/*
 * Writes the crash report as text, part by part, straight into the caller's string.
 * BuildCrashReport sets the order and calls one helper for each larger part; a helper that cannot
 * get its data returns early and the next one goes on. The module list is read once and serves
 * three uses: naming the module at the faulting address, the Modules section and the stack walk.
 * Registers and call stack come from the context saved in the record, not from the thread that
 * runs this code.
 */
#include "crash/crash_report.h"

#include "base/datetime.h"
#include "base/elapsed_time.h"
#include "base/memory.h"
#include "base/registry.h"
#include "base/sysinfo.h"
#include "crash/exception_text.h"
#include "crash/module_list.h"
#include "crash/stack_walk.h"

namespace {

constexpr uint32_t kAccessViolation = 0xC0000005;

// A major version that is not in the table gives an empty name, so 13 would print as "Office: 13
// ()".
const char* OfficeName(int major) {
    static const struct {
        int major;
        const char* name;
    } kNames[] = {{7, "97"},    {8, "98"},    {9, "2000"},  {10, "XP"},   {11, "2003"},
                  {12, "2007"}, {14, "2010"}, {15, "2013"}, {16, "2016"}};
    for (const auto& n : kNames)
        if (n.major == major) return n.name;
    return "";
}

int64_t FileTimeMs(const FILETIME& t) {
    // A FILETIME counts 100-nanosecond units, 10000 to the millisecond: 15000000 gives 1500. The
    // high half is widened before the shift, which would otherwise exceed 32 bits.
    return int64_t((uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10000);
}

void AppendProcessTimes(String& out) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return;
    FILETIME local;
    SYSTEMTIME st;
    // Only the creation time is a UTC date and needs converting to local time; kernel and user are
    // durations and are used as they are.
    if (!FileTimeToLocalFileTime(&created, &local) || !FileTimeToSystemTime(&local, &st)) return;
    out.AppendList("Process/kernel/user time: ", FormatDateTime(DateTimeFromSystemTime(st), "d-M-yy h:ii:ssap").CStr(),
                   " / ", ElapsedTimeText(FileTimeMs(kernel)).CStr(), " / ", ElapsedTimeText(FileTimeMs(user)).CStr(),
                   "\r\n", nullptr);
}

// The IE line is written even when its key cannot be opened, with an empty version. The Office
// line is left out when Word is not registered.
void AppendSoftware(String& out) {
    RegistryKey ie;
    String version;
    if (ie.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer", kRegOpenOnly, kRegAccessRead))
        version = ie.ReadString("Version");
    out.AppendList("IE: ", version.CStr(), "\r\n", nullptr);
    RegistryKey word;
    if (!word.Open(HKEY_CLASSES_ROOT, "Word.Application\\CurVer\\", kRegOpenOnly, kRegAccessRead)) return;
    String current = word.ReadString("");
    if (current.IsEmpty()) return;
    // CurVer holds a name such as "Word.Application.16"; the part after the last dot gives major
    // 16. Text that is no number gives 0.
    current.KeepAfterLast('.');
    int major = atoi(current.CStr());
    out.AppendFormat("Office: %d (%s)\r\n", major, OfficeName(major));
}

void AppendLocale(String& out) {
    // Zeroed so that a failed GetLocaleInfoA prints an empty language.
    char language[128] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, language, sizeof language);
    out.AppendList("Language: ", language, "\r\n", nullptr);
    out.AppendFormat("Locale: 0x%X  Codepage: %u\r\n", unsigned(GetUserDefaultLCID()), unsigned(GetACP()));
}

// These CONTEXT fields exist only on 32-bit x86. The values are all zero when the filter was given
// no context record.
void AppendRegisters(const CONTEXT& c, String& out) {
    out.AppendFormat("\r\nCPU Registers:\r\nFlags: %08X", unsigned(c.EFlags));
    const struct {
        const char* label;
        DWORD value;
    } kRegisters[] = {{"  EAX: ", c.Eax}, {"  EBX: ", c.Ebx}, {"  ECX: ", c.Ecx}, {"  EDX: ", c.Edx},
                      {"  EDI: ", c.Edi}, {"  ESI: ", c.Esi}, {"  EIP: ", c.Eip}, {"  EBP: ", c.Ebp},
                      {"  ESP: ", c.Esp}, {"   CS: ", c.SegCs}, {"   DS: ", c.SegDs}, {"   ES: ", c.SegEs},
                      {"   FS: ", c.SegFs}, {"   GS: ", c.SegGs}, {"   SS: ", c.SegSs}};
    for (const auto& r : kRegisters) out.AppendFormat("\r\n%s%08X", r.label, unsigned(r.value));
}

void AppendModules(const Vector<ProcessModule>& modules, String& out) {
    out.Append("\r\n\r\nModules:\r\n");
    for (int i = 0; i < modules.Count(); ++i) {
        const ProcessModule& m = modules[i];
        // The second number is the module's last byte, not the one after it: base 00400000 with
        // size 1000 hex prints 00400000 00400FFF.
        out.AppendFormat("%08X %08X ", unsigned(m.base), unsigned(m.base + m.size - 1));
        out.Append(m.path);
        out.Append("\r\n");
    }
}

// The crash filter normally runs its handler on a separate thread while the faulting one waits, so
// the id differs and a real handle is opened. When no such thread could be created, the handler
// runs on the faulting thread itself. If opening fails, the current thread's pseudo handle stands
// in.
HANDLE OpenFaultingThread(uint32_t id) {
    if (id == GetCurrentThreadId()) return GetCurrentThread();
    HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, id);
    return thread ? thread : GetCurrentThread();
}

}  // namespace

void BuildCrashReport(const CrashRecord& record, const CrashProduct& product, String& out) {
    out.AppendList("Exception: ", ExceptionText(record.code), "\r\n", nullptr);
    out.AppendList("\r\nProduct: ", product.name.CStr(), " ", product.version.CStr(), " ", product.edition.CStr(),
                   "\r\n", nullptr);
    out.AppendFormat("Exception code: %08X\r\nAddress: %08X\r\n", unsigned(record.code), unsigned(record.codeAddress));
    Vector<ProcessModule> modules;
    bool haveModules = ListProcessModules(modules);
    // No Module line appears when the list could not be read or ModuleAt finds nothing for the
    // address, as after a jump through a bad pointer.
    if (const ProcessModule* m = haveModules ? ModuleAt(modules, record.codeAddress) : nullptr)
        out.AppendList("Module: ", m->baseName.CStr(), "\r\n", nullptr);
    if (record.code == kAccessViolation)
        out.AppendFormat("Read/write: %s\r\nMemory address: %08X\r\n", record.writeAccess ? "write" : "read",
                         unsigned(record.memoryAddress));
    out.AppendFormat("Thread ID: %u  Main Thread: %u\r\n", unsigned(record.threadId), unsigned(product.mainThreadId));
    AppendProcessTimes(out);
    out.AppendList("OS: ", SystemDisplayName(0).CStr(), "\r\n", nullptr);
    AppendSoftware(out);
    AppendLocale(out);
    if (mem::MemoryShortageSeen()) out.Append("A previous out-of-memory condition occurred.\r\n");
    AppendRegisters(record.context, out);
    if (haveModules) AppendModules(modules, out);
    out.Append("\r\nCall Stack:\r\n");
    HANDLE thread = OpenFaultingThread(record.threadId);
    // Starts from the context saved at the fault, because the thread has since gone on into the
    // filter. The walk is tried even when the module list failed.
    WalkStack(record.context, thread, modules, out);
    // GetCurrentThread returns a constant pseudo handle that needs no closing; only a handle from
    // OpenThread is closed.
    if (thread != GetCurrentThread()) CloseHandle(thread);
}

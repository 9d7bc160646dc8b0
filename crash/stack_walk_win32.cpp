/*
 * Turns a recorded x86 processor state into text, one line per stack frame. The debug help
 * functions are fetched at run time, and unless all five are found nothing is appended.
 * StackWalk64 then moves from frame to frame, the caller's module list supplies the module name
 * and the symbol handler the function name. The symbol buffer is static, so two walks must not
 * overlap.
 */
#include "crash/stack_walk.h"

#include <dbghelp.h>

#include "base/dll.h"

namespace {

constexpr const wchar_t* kDbgHelp = L"dbghelp.dll";
constexpr int kMaxFrames = 100;
constexpr int kMaxSymbolName = 2000;

typedef BOOL(WINAPI* InitializeFn)(HANDLE, PCSTR, BOOL);
typedef BOOL(WINAPI* WalkFn)(DWORD, HANDLE, HANDLE, LPSTACKFRAME64, PVOID, PREAD_PROCESS_MEMORY_ROUTINE64,
                             PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64,
                             PTRANSLATE_ADDRESS_ROUTINE64);
typedef BOOL(WINAPI* FromAddrFn)(HANDLE, DWORD64, PDWORD64, PSYMBOL_INFO);

// The symbol's name when its memory can be read, cut at kMaxSymbolName.
void AppendSymbol(FromAddrFn fromAddr, HANDLE process, DWORD64 address, String& line) {
    // SYMBOL_INFO ends in a one-character name array, and the name runs on past it. The union
    // supplies that room with the alignment the structure needs, and being static it takes no
    // stack.
    static union {
        SYMBOL_INFO info;
        char room[sizeof(SYMBOL_INFO) + kMaxSymbolName + 1];
    } symbol;
    // The buffer outlives the call, so the previous symbol is wiped first.
    memset(&symbol, 0, sizeof symbol);
    symbol.info.SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol.info.MaxNameLen = kMaxSymbolName;
    DWORD64 displacement = 0;
    if (!fromAddr(process, address, &displacement, &symbol.info)) return;
    // NameLen may give the full length of a name that was cut: 2500 becomes 2000, so the append
    // stays inside the buffer.
    ULONG len = symbol.info.NameLen < ULONG(kMaxSymbolName) ? symbol.info.NameLen : ULONG(kMaxSymbolName);
    if (len == 0 || IsBadReadPtr(symbol.info.Name, len)) return;
    line.AppendChar(' ');
    line.Append(symbol.info.Name, int(len));
}

}  // namespace

void WalkStack(const CONTEXT& context, HANDLE thread, const Vector<ProcessModule>& modules, String& out) {
    auto initialize = SystemFunction<InitializeFn>(kDbgHelp, "SymInitialize");
    auto walk = SystemFunction<WalkFn>(kDbgHelp, "StackWalk64");
    auto tableAccess = SystemFunction<PFUNCTION_TABLE_ACCESS_ROUTINE64>(kDbgHelp, "SymFunctionTableAccess64");
    auto moduleBase = SystemFunction<PGET_MODULE_BASE_ROUTINE64>(kDbgHelp, "SymGetModuleBase64");
    auto fromAddr = SystemFunction<FromAddrFn>(kDbgHelp, "SymFromAddr");
    if (!initialize || !walk || !tableAccess || !moduleBase || !fromAddr) return;
    HANDLE process = GetCurrentProcess();
    // TRUE makes the handler enumerate the modules already loaded; otherwise it would know none to
    // look symbols up in.
    initialize(process, nullptr, TRUE);
    CONTEXT state = context;  // the walk changes it
    STACKFRAME64 frame = {};
    // On x86 the walk needs the instruction, frame and stack pointers as its starting point.
    frame.AddrPC.Offset = state.Eip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = state.Ebp;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Offset = state.Esp;
    frame.AddrStack.Mode = AddrModeFlat;
    for (int i = 0; i < kMaxFrames; ++i) {
        if (!walk(IMAGE_FILE_MACHINE_I386, process, thread, &frame, &state, nullptr, tableAccess, moduleBase, nullptr))
            break;
        // A zero code or frame address marks the end of the chain and gets no line.
        if (frame.AddrPC.Offset == 0 || frame.AddrFrame.Offset == 0) break;
        uint32_t pc = uint32_t(frame.AddrPC.Offset);
        String line;
        line.AppendFormat("%08X %08X ", unsigned(frame.AddrFrame.Offset), unsigned(pc));
        // A full line reads like "0012FF40 00401234 APP.EXE main": frame address, code address,
        // module, symbol. An address outside the listed modules leaves the module out, and the
        // line is still written.
        if (const ProcessModule* m = ModuleAt(modules, pc)) {
            String name(m->baseName);
            name.ToUpperAscii();
            line.Append(name);
        }
        AppendSymbol(fromAddr, process, frame.AddrPC.Offset, line);
        line.Append("\r\n");
        out.Append(line);
    }
}

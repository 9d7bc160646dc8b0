/*
 * Lists the modules loaded in the current process and finds the one that holds an address. Three
 * sources are tried in turn: tool help from either of two libraries, then the process status
 * functions. Their functions are fetched by name at run time, so a missing one makes that source
 * return false and the next takes its place. The finished list is sorted by base, though the
 * lookup scans it from the start and doesn't depend on the order.
 */
#include "crash/module_list.h"

#include <windows.h>
#include <tlhelp32.h>
#include <psapi.h>

#include "base/dll.h"

namespace {

typedef HANDLE(WINAPI* SnapshotFn)(DWORD, DWORD);
typedef BOOL(WINAPI* ModuleWalkFn)(HANDLE, tagMODULEENTRY32*);  // the ANSI record
typedef BOOL(WINAPI* EnumModulesFn)(HANDLE, HMODULE*, DWORD, DWORD*);
typedef DWORD(WINAPI* ModuleTextFn)(HANDLE, HMODULE, LPSTR, DWORD);
typedef BOOL(WINAPI* ModuleInfoFn)(HANDLE, HMODULE, MODULEINFO*, DWORD);

bool ListWithToolHelp(const wchar_t* dll, Vector<ProcessModule>& modules) {
    auto snapshot = SystemFunction<SnapshotFn>(dll, "CreateToolhelp32Snapshot");
    auto first = SystemFunction<ModuleWalkFn>(dll, "Module32First");
    auto next = SystemFunction<ModuleWalkFn>(dll, "Module32Next");
    if (!snapshot || !first || !next) return false;
    HANDLE snap = snapshot(TH32CS_SNAPMODULE, 0);
    // The failure value here is INVALID_HANDLE_VALUE, not null, so a null test would let it
    // through.
    if (snap == INVALID_HANDLE_VALUE) return false;
    tagMODULEENTRY32 entry = {};
    // Module32First fails unless the record's size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = first(snap, &entry); more; more = next(snap, &entry)) {
        ProcessModule& m = modules.AddNew();
        m.path = entry.szExePath;
        m.baseName = entry.szModule;
        m.base = uint32_t(uintptr_t(entry.modBaseAddr));
        m.size = entry.modBaseSize;
    }
    CloseHandle(snap);
    return modules.Count() > 0;
}

bool ListWithProcessStatus(Vector<ProcessModule>& modules) {
    auto enumModules = SystemFunction<EnumModulesFn>(L"psapi.dll", "EnumProcessModules");
    auto fileName = SystemFunction<ModuleTextFn>(L"psapi.dll", "GetModuleFileNameExA");
    auto baseName = SystemFunction<ModuleTextFn>(L"psapi.dll", "GetModuleBaseNameA");
    auto info = SystemFunction<ModuleInfoFn>(L"psapi.dll", "GetModuleInformation");
    if (!enumModules || !fileName || !baseName || !info) return false;
    HMODULE handles[1024];
    DWORD needed = 0;
    HANDLE process = GetCurrentProcess();
    if (!enumModules(process, handles, sizeof handles, &needed)) return false;
    // needed counts bytes and can exceed the buffer: 6000 bytes of 4-byte handles are 1500
    // modules, cut to the 1024 that were stored.
    int count = int(needed / sizeof(HMODULE));
    if (count > 1024) count = 1024;
    for (int i = 0; i < count; ++i) {
        char text[MAX_PATH] = {};
        MODULEINFO mi = {};
        // Tested before AddNew, so a module that can't be queried leaves no empty row.
        if (!info(process, handles[i], &mi, sizeof mi)) continue;
        ProcessModule& m = modules.AddNew();
        fileName(process, handles[i], text, MAX_PATH);
        m.path = text;
        baseName(process, handles[i], text, MAX_PATH);
        m.baseName = text;
        m.base = uint32_t(uintptr_t(mi.lpBaseOfDll));
        m.size = mi.SizeOfImage;
    }
    return modules.Count() > 0;
}

// Bases 30, 10, 20 become 10, 30, 20 and then 10, 20, 30. Equal bases keep their order.
void SortByBase(Vector<ProcessModule>& modules) {
    // Insertion sort: a few hundred modules at most, and no allocation.
    for (int i = 1; i < modules.Count(); ++i)
        for (int j = i; j > 0 && modules[j - 1].base > modules[j].base; --j) modules.Swap(j - 1, j);
}

}  // namespace

bool ListProcessModules(Vector<ProcessModule>& modules) {
    modules.Clear();
    // A source returns false only with the list still empty, so the next one never adds to a
    // partial list.
    bool listed = ListWithToolHelp(L"kernel32.dll", modules) ||
                  ListWithToolHelp(L"tlhelp32.dll", modules) || ListWithProcessStatus(modules);
    if (listed) SortByBase(modules);
    return listed;
}

// Comparing the offset avoids the overflow of base + size: with base FFFF0000 and size 10000 (hex)
// the sum would wrap to 0, while address FFFF1234 gives offset 1234 and matches. The result points
// into the list and lasts only as long as the list is unchanged.
const ProcessModule* ModuleAt(const Vector<ProcessModule>& modules, uint32_t address) {
    for (int i = 0; i < modules.Count(); ++i)
        if (address >= modules[i].base && address - modules[i].base < modules[i].size) return &modules[i];
    return nullptr;
}

#pragma once

// Optional system DLLs (srclient, powrprof, ...) are loaded from System32 by
// full path only, never through the search path: the installer runs elevated
// from folders full of downloaded files.

#include <windows.h>

HMODULE LoadSystemDll(const wchar_t* name);

// GetProcAddress typed for the function looked up; null when absent.
template <typename Fn>
Fn ProcAddress(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

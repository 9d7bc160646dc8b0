#pragma once

// Earlier names of the System32 loader of base/dll.h, kept for the callers
// that still use them; new code calls LoadSystemLibrary / SystemFunction.

#include "base/dll.h"

inline HMODULE LoadSystemDll(const wchar_t* name) { return LoadSystemLibrary(name); }

// GetProcAddress typed for the function looked up; null when absent.
template <typename Fn>
Fn ProcAddress(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

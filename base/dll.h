#pragma once

// DLL loading confined to System32. The installer is run elevated from
// folders such as Downloads, where a planted DLL named like a system one
// would otherwise be loaded from the application folder or the working one.

#include <windows.h>

// Restricts the process's DLL search to System32 (SetDefaultDllDirectories
// where the system has it, else removes the current folder with
// SetDllDirectoryW(L"")). Called first thing at entry.
void RestrictDllSearch();

// Loads an optional DLL by bare name ("msi.dll") from System32 only; null
// (with the last error set) when it is missing or the name has a path.
HMODULE LoadSystemLibrary(const wchar_t* name);

// A function of a System32 DLL (loaded on first use and kept), or null; for
// functions newer than Windows XP.
FARPROC SystemFunction(const wchar_t* dll, const char* function);

template <typename Fn> Fn SystemFunction(const wchar_t* dll, const char* function) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(SystemFunction(dll, function)));
}

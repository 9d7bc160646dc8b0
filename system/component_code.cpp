#include "system/component_code.h"

#include <windows.h>
#include <oleauto.h>

#include "base/ole.h"
#include "base/crash_guard.h"
#include "base/dll.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/process.h"

namespace {

typedef HRESULT(STDAPICALLTYPE* ServerEntry)();
typedef HRESULT(STDAPICALLTYPE* LoadTypeLibFn)(LPCOLESTR, ITypeLib**);
typedef HRESULT(STDAPICALLTYPE* RegisterTypeLibFn)(ITypeLib*, LPCOLESTR, LPCOLESTR);
typedef HRESULT(STDAPICALLTYPE* UnRegisterTypeLibFn)(REFGUID, WORD, WORD, LCID, SYSKIND);

// regsvr32 by its full System32 path: a bare name would be looked for in
// the installer's own folder first, and that is often Downloads.
uint32_t RunRegsvr32(const String& pathW, bool unregister) {
    String system = FolderPath(SpecialFolder::System);
    String command;
    command.AssignW(L"\"");
    command.Append(path::JoinW(system, String(WSTR("regsvr32.exe"))));
    command.AppendW(unregister ? L"\" /s /u \"" : L"\" /s \"");
    command.Append(pathW);
    command.AppendW(L"\"");
    return RunProgram((const wchar_t*)command.WStr(), kRunWait | kRunHidden | kRunPumpMessages,
                      (const wchar_t*)system.WStr());
}

// The server's own entry point, in this process (its dependencies are
// looked for beside it): for a server that regsvr32 could not handle, such
// as one of the other bitness. S_OK when it succeeded. The server is
// unloaded also after it crashed, or its file could not be deleted later.
HRESULT CallServerEntry(const String& pathW, const char* entry, bool* crashed) {
    InitializeOle();  // servers expect an apartment
    HMODULE module = LoadLibraryExW((const wchar_t*)pathW.WStr(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return HRESULT_FROM_WIN32(GetLastError());
    ServerEntry fn = reinterpret_cast<ServerEntry>(reinterpret_cast<void*>(GetProcAddress(module, entry)));
    HRESULT hr = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    if (fn && !CrashGuarded([&] { hr = fn(); })) {
        *crashed = true;
        hr = E_UNEXPECTED;
    }
    CrashGuarded([&] { FreeLibrary(module); });
    return hr;
}

// A server that refuses in both ways keeps regsvr32's result: the second
// try is a fallback, not a way to report its refusal as success.
uint32_t RunServerRegistration(const String& pathW, bool unregister, bool* crashed) {
    *crashed = false;
    uint32_t result = RunRegsvr32(pathW, unregister);
    if (result == 0) return 0;
    HRESULT hr = CallServerEntry(pathW, unregister ? "DllUnregisterServer" : "DllRegisterServer", crashed);
    return SUCCEEDED(hr) ? 0 : result;
}

// f(library) on the type library in the file, then released.
template <typename F> HRESULT WithTypeLibrary(const String& pathW, F f) {
    InitializeOle();
    auto load = SystemFunction<LoadTypeLibFn>(L"oleaut32.dll", "LoadTypeLib");
    if (!load) return HRESULT_FROM_WIN32(ERROR_CALL_NOT_IMPLEMENTED);
    ITypeLib* library = nullptr;
    HRESULT hr = load((LPCOLESTR)pathW.WStr(), &library);
    if (FAILED(hr)) return hr;
    hr = f(library);
    library->Release();
    return hr;
}

}  // namespace

uint32_t RegisterComServer(const String& pathW, bool* crashed) { return RunServerRegistration(pathW, false, crashed); }
uint32_t UnregisterComServer(const String& pathW, bool* crashed) { return RunServerRegistration(pathW, true, crashed); }

long RegisterTypeLibrary(const String& pathW) {
    auto registerLib = SystemFunction<RegisterTypeLibFn>(L"oleaut32.dll", "RegisterTypeLib");
    if (!registerLib) return HRESULT_FROM_WIN32(ERROR_CALL_NOT_IMPLEMENTED);
    return WithTypeLibrary(pathW, [&](ITypeLib* library) {
        return registerLib(library, (LPCOLESTR)pathW.WStr(), nullptr);
    });
}

long UnregisterTypeLibrary(const String& pathW) {
    auto unregisterLib = SystemFunction<UnRegisterTypeLibFn>(L"oleaut32.dll", "UnRegisterTypeLib");
    if (!unregisterLib) return HRESULT_FROM_WIN32(ERROR_CALL_NOT_IMPLEMENTED);
    return WithTypeLibrary(pathW, [&](ITypeLib* library) {
        TLIBATTR* attr = nullptr;
        HRESULT hr = library->GetLibAttr(&attr);
        if (FAILED(hr)) return hr;
        hr = unregisterLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
        library->ReleaseTLibAttr(attr);
        return hr;
    });
}

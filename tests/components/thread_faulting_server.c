/* A COM server that refuses regsvr32 and, registered in-process, starts a
   thread that writes through a null pointer: a fault on a thread of the
   installer while its main thread goes on with the run. */
#include <windows.h>

static DWORD WINAPI Fault(void* unused) {
    volatile int* p = 0;
    (void)unused;
    *p = 3;
    return 0;
}

static BOOL InRegsvr32(void) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    return n >= 12 && lstrcmpiA(path + n - 12, "regsvr32.exe") == 0;
}

__declspec(dllexport) HRESULT WINAPI DllRegisterServer(void) {
    HMODULE self;
    HANDLE thread;
    if (InRegsvr32()) return E_FAIL;
    /* Pinned, so that the thread's code stays when the caller unloads us. */
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN, (LPCSTR)Fault, &self);
    thread = CreateThread(NULL, 0, Fault, NULL, 0, NULL);
    if (thread) CloseHandle(thread);
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI DllUnregisterServer(void) { return S_OK; }

/* A COM server whose registration crashes: it writes through a null pointer
   inside DllRegisterServer, in regsvr32 and in the installer alike. */
#include <windows.h>

__declspec(dllexport) HRESULT WINAPI DllRegisterServer(void) {
    volatile int* p = 0;
    *p = 1;
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI DllUnregisterServer(void) { return S_OK; }

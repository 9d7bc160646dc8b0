/* A COM server whose registration and unregistration crash: it writes
   through a null pointer inside both entry points, in regsvr32 and in the
   installer or uninstaller alike. */
#include <windows.h>

__declspec(dllexport) HRESULT WINAPI DllRegisterServer(void) {
    volatile int* p = 0;
    *p = 1;
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI DllUnregisterServer(void) {
    volatile int* p = 0;
    *p = 2;
    return S_OK;
}

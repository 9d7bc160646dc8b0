/* A COM server that refuses to register: its DllRegisterServer fails, as a
   server does when a class it needs is missing. */
#include <windows.h>

__declspec(dllexport) HRESULT WINAPI DllRegisterServer(void) { return E_ACCESSDENIED; }

__declspec(dllexport) HRESULT WINAPI DllUnregisterServer(void) { return S_OK; }

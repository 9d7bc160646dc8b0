/* A COM server that registers one class under HKCR\CLSID (its path as the
   in-process server) and removes it again: what a product's shared COM DLL
   does when regsvr32 or an installer calls it. */
#include <windows.h>

#define CLASS_KEY L"CLSID\\{3F6A1C20-8B4D-4E2A-9C71-5D0E2B7A4F13}"

static HMODULE self;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

__declspec(dllexport) HRESULT WINAPI DllRegisterServer(void) {
    wchar_t path[MAX_PATH];
    HKEY key;
    DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    if (!n || RegCreateKeyExW(HKEY_CLASSES_ROOT, CLASS_KEY L"\\InprocServer32", 0, NULL, 0, KEY_WRITE, NULL, &key,
                              NULL) != ERROR_SUCCESS)
        return E_FAIL;
    RegSetValueExW(key, NULL, 0, REG_SZ, (const BYTE*)path, (n + 1) * sizeof(wchar_t));
    RegSetValueExW(key, L"ThreadingModel", 0, REG_SZ, (const BYTE*)L"Both", sizeof(L"Both"));
    RegCloseKey(key);
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI DllUnregisterServer(void) {
    RegDeleteKeyW(HKEY_CLASSES_ROOT, CLASS_KEY L"\\InprocServer32");
    RegDeleteKeyW(HKEY_CLASSES_ROOT, CLASS_KEY);
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    (void)clsid;
    (void)iid;
    *object = NULL;
    return CLASS_E_CLASSNOTAVAILABLE;
}

__declspec(dllexport) HRESULT WINAPI DllCanUnloadNow(void) { return S_OK; }

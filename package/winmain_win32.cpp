#include <windows.h>

#include "base/dll.h"
#include "package/startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Before anything else can load a DLL from the download folder.
    RestrictDllSearch();
    RunInstaller(instance);
}

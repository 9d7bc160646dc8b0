#include <windows.h>

#include "base/dll.h"
#include "app/startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Before anything else can load a DLL from the download folder.
    RestrictDllSearch();
    RunInstaller(instance);
}

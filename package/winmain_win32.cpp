#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    MessageBoxW(nullptr, L"This program only installs and uninstalls.", L"Keelhold Setup", MB_ICONERROR);
    return 1;
}

// Reads the package of its own file the way the installer does, end to end:
// PE headers, outer header, settings, runtime image, data area and every file
// record. Built into installers with `keelhold-build --runtime` so that the
// end-to-end tests can show each damage's corrupt-package report under Wine
// without the rest of the installer. Prints "files=N" and exits 0 when the
// package is sound; otherwise the report ends it with exit code 1.

#include <windows.h>
#include <psapi.h>

#include <cstdio>

#include "base/memory.h"
#include "package/installer_file_win32.h"
#include "package/string_table.h"

namespace {

pkg::InstallerPackage gInstaller;

// As the installer's handler: a message box titled with string 21, or "Error".
void ShowFatalW(const wchar16* text) {
    String title = gInstaller.settings.strings.Get(pkg::kStringErrorTitle, gInstaller.settings.languageIndex);
    MessageBoxW(nullptr, text, title.IsEmpty() ? L"Error" : title.WStr(), MB_ICONERROR | MB_OK);
}

void ShowFatal(const char* text) {
    String wide;
    String(text).ToWide(wide, 1252);
    ShowFatalW(wide.WStr());
}

}  // namespace

int wmain() {
    SetFatalDisplay(ShowFatal);
    SetFatalDisplayW(ShowFatalW);
    wchar_t path[MAX_PATH * 2];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (length == 0 || file == INVALID_HANDLE_VALUE) FatalW(L"Error code 1: The installer could not open itself.");

    pkg::LoadOwnPackage(gInstaller, file, nullptr);
    pkg::PrepareRuntimeImage(gInstaller);
    pkg::OpenPackageData(gInstaller);
    int files = 0;
    uint64_t bytes = 0;
    for (pkg::FileRecord record; pkg::NextFileRecord(gInstaller, record); ++files) bytes += record.contentSize;
    pkg::ClosePackageData(gInstaller);
    // Peak private memory: what the reader held, beside the mapped image.
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    std::printf("files=%d bytes=%llu image=%d peak_private=%lu\n", files, (unsigned long long)bytes,
                gInstaller.runtimeImage.size, (unsigned long)memory.PeakPagefileUsage);
    return 0;
}

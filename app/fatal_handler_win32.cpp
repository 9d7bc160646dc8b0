#include <windows.h>

#include "app/exit_routine.h"
#include "app/unshown_report.h"
#include "package/exit_routine.h"
#include "package/session.h"

namespace {

// String 21 of the chosen language, or "Error" when the package has none
// (also before the package is read).
String ErrorCaption() {
    const pkg::PackageSettings& settings = Session().installer.settings;
    String caption = settings.strings.Get(pkg::kStringErrorTitle, settings.languageIndex);
    if (caption.IsEmpty()) caption.AssignW(L"Error");
    return caption;
}

BOOL CALLBACK DisableWindow(HWND window, LPARAM) {
    EnableWindow(window, FALSE);
    return TRUE;
}

// Task-modal: no window of this thread (the wizard's Next and Cancel, the
// background window) takes input while the error is up, and the box is
// owned by the active window so that it stays in front of it. Only this
// thread's windows: disabling another thread's would wait for that thread.
[[noreturn]] void ShowAndExit(const wchar_t* text) {
    String caption = ErrorCaption();
    HWND owner = GetActiveWindow();
    EnumThreadWindows(GetCurrentThreadId(), DisableWindow, 0);
    ShowOrRecordReport(owner, text, caption.WStr(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
    ExitInstaller(1);
}

// Narrow fatal messages are 8-bit text in the program's fixed code page for
// package texts.
void ShowNarrow(const char* text) {
    String wide;
    String(text ? text : "").ToWide(wide, platform::kCpWindows1252);
    ShowAndExit(wide.WStr());
}

// Wide messages (the usage report, which names the installer file) are shown
// as they are, so that no character is lost to a code-page round trip.
void ShowWide(const wchar16* text) { ShowAndExit(text ? text : L""); }

}  // namespace

void RegisterInstallerFatalHandler() {
    SetFatalDisplay(ShowNarrow);
    SetFatalDisplayW(ShowWide);
}

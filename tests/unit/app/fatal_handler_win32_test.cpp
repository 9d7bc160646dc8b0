// The installer's fatal box and the exit routine it ends through, each in a
// child process (death tests), since both end the process.

#include "app/exit_routine.h"
#include "base/memory.h"
#include "package/exit_routine.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

constexpr int kRoutineRanTwice = 7;
constexpr int kBoxChecked = 42;
constexpr int kBoxNotModal = 43;

HWND gWizard = nullptr;
HWND gBackground = nullptr;
HHOOK gHook = nullptr;

HWND MakeWindow(const wchar_t* title) {
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KhFatalTestWindow";
        atom = RegisterClassW(&wc);
    }
    return CreateWindowExW(0, L"KhFatalTestWindow", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Looks at the box as it becomes active, before anyone can answer it.
LRESULT CALLBACK CheckBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, 16);
        if (lstrcmpW(className, L"#32770") == 0) {
            bool modal = GetWindow(box, GW_OWNER) == gWizard && !IsWindowEnabled(gWizard) &&
                         !IsWindowEnabled(gBackground);
            ExitProcess(modal ? kBoxChecked : kBoxNotModal);
        }
    }
    return CallNextHookEx(gHook, code, wParam, lParam);
}

int gRoutineRuns = 0;

void RoutineThatFails(int) {
    if (++gRoutineRuns > 1) ExitProcess(kRoutineRanTwice);
    Fatal("failed while closing");
}

void EndThroughExit(const char*) { ExitInstaller(1); }

}  // namespace

// Next and Cancel behind the box, and the background window, take no input
// while a fatal error is up.
TEST(FatalBoxDeath, OwnedByTheActiveWindowAndTaskModal) {
    EXPECT_EXIT(
        {
            gBackground = MakeWindow(L"background");
            gWizard = MakeWindow(L"wizard");
            SetActiveWindow(gWizard);
            RegisterInstallerFatalHandler();
            gHook = SetWindowsHookExW(WH_CBT, CheckBox, nullptr, GetCurrentThreadId());
            Fatal("Internal Fatal Error\r\nModule: fr_core\r\nLine: 1");
        },
        testing::ExitedWithCode(kBoxChecked), "");
}

// A fatal error raised by the exit routine ends the process; the routine does
// not start over.
TEST(ExitRoutineDeath, RunsOnceWhenAFatalErrorIsRaisedInsideIt) {
    EXPECT_EXIT(
        {
            SetFatalDisplay(EndThroughExit);
            SetExitRoutine(RoutineThatFails);
            ExitInstaller(1);
        },
        testing::ExitedWithCode(1), "");
}

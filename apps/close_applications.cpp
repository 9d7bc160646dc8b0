#include "apps/close_applications.h"

#include "base/message_pump.h"
#include "base/process.h"
#include "package/session.h"
#include "package/session_values.h"
#include "ui/message_boxes.h"

namespace {

constexpr int kMaxNameLength = 256;  // class names and titles read, at most 255 characters
constexpr DWORD kShowWindowTimeoutMs = 1000;
constexpr DWORD kSettleAfterClosingMs = 333;

enum ClosingStrings {
    kRunningQuestion = 99,
    kUninstallCaption = 55,
    kInstallCaption = 65,
};

// False when the text cannot be read; then the pattern test is passed. An
// empty title is read, not unreadable: a title rule must not match every
// untitled window.
bool ReadClassName(HWND window, char* out) {
    return GetClassNameA(window, out, kMaxNameLength) > 0;
}

bool ReadTitle(HWND window, char* out) {
    // GetWindowTextA returns 0 both for an empty title and for a failure. Clearing the last error
    // first lets the return below tell them apart.
    SetLastError(0);
    out[0] = 0;
    if (GetWindowTextA(window, out, kMaxNameLength) > 0) return true;
    return GetLastError() == 0;
}

bool PassesTest(const String& pattern, HWND window, bool (*read)(HWND, char*)) {
    // An empty pattern sets no condition, so a rule with only a class pattern accepts whatever
    // title the window has.
    if (pattern.IsEmpty()) return true;
    char text[kMaxNameLength];
    if (!read(window, text)) return true;
    return PatternMatches(pattern, text);
}

bool BelongsToThisProcess(HWND window, DWORD* processId) {
    *processId = 0;
    GetWindowThreadProcessId(window, processId);
    return *processId == GetCurrentProcessId();
}

// Asynchronous calls only: the window belongs to another program, which may
// not be answering messages at all.
void BringToFront(HWND window) {
    // Keeps a maximised window maximised and restores a minimised one, so that a question the
    // program asks on closing can be seen.
    int show = IsIconic(window) ? SW_RESTORE : IsZoomed(window) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    ShowWindowAsync(window, show);
    DWORD_PTR ignored;
    // The timeout and SMTO_ABORTIFHUNG keep a program that has stopped answering from blocking the
    // installer.
    SendMessageTimeoutW(window, WM_SHOWWINDOW, TRUE, 0, SMTO_ABORTIFHUNG, kShowWindowTimeoutMs, &ignored);
    SetForegroundWindow(window);
}

String Caption() { return LanguageString(Session().uninstallMode ? kUninstallCaption : kInstallCaption); }

// Also in automatic mode: nothing else can tell the user what blocks the run.
void AskUntilClosed(HWND window, const pkg::AppClosingRule& rule) {
    String name, text = LanguageString(kRunningQuestion);
    rule.application.ToWide(name);
    text.ReplaceAllW(WSTR("%s"), name.WStr());
    // Retry only leads to another look at the window: the question returns until the window is
    // gone, and any other answer cancels the installation.
    while (IsWindow(window)) {
        if (ShowMessage(text, Caption(), MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) CancelInstallation();
    }
}

void Terminate(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
    if (!process) return;  // left running without a message
    EndProcess(process, 0);
    CloseHandle(process);
}

void Act(HWND window, DWORD processId, const pkg::AppClosingRule& rule) {
    switch (rule.kind) {
        case kCloseAsk:
            BringToFront(window);
            // Posted, not sent: the call returns at once, and the program may still ask about
            // unsaved work or stay open.
            PostMessageW(window, WM_CLOSE, 0, 0);
            break;
        case kCloseQuit:
            BringToFront(window);
            PostMessageW(window, WM_QUIT, 0, 0);
            break;
        case kCloseAskUser: AskUntilClosed(window, rule); break;
        case kCloseTerminate: Terminate(processId); break;
        default: break;
    }
}

struct Pass {
    const Vector<pkg::AppClosingRule>* rules;
    uint32_t mask;
};

BOOL CALLBACK ApplyRules(HWND window, LPARAM param) {
    const Pass& pass = *(const Pass*)param;
    for (int i = 0; i < pass.rules->Count(); ++i) {
        const pkg::AppClosingRule& rule = (*pass.rules)[i];
        // The masks are bit sets and one common bit is enough: a rule with mask 5 runs in passes 1
        // and 4, not in pass 2.
        if (!(rule.passMask & pass.mask) || !RuleMatchesWindow(rule, window)) continue;
        DWORD processId;
        // The installer's own windows can fit a broad pattern too and must not be closed.
        if (BelongsToThisProcess(window, &processId)) continue;
        Act(window, processId, rule);
        // One window gets at most one action, so the order of the rules matters. A rule whose kind
        // Act does not know still ends the search.
        break;
    }
    return TRUE;
}

void PumpMessagesFor(DWORD milliseconds) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        PumpPendingMessages();
        Sleep(10);
    }
}

}  // namespace

bool RuleMatchesWindow(const pkg::AppClosingRule& rule, HWND window) {
    // Without this test a rule with no patterns would pass both tests below and match every
    // window.
    if (rule.classPattern.IsEmpty() && rule.titlePattern.IsEmpty()) return false;
    return PassesTest(rule.classPattern, window, ReadClassName) && PassesTest(rule.titlePattern, window, ReadTitle);
}

void CloseApplications(const Vector<pkg::AppClosingRule>& rules, uint32_t passMask) {
    if (rules.IsEmpty()) return;
    // A local is enough here because EnumWindows returns only after its last callback.
    Pass pass{&rules, passMask};
    EnumWindows(ApplyRules, (LPARAM)&pass);
}

void CloseApplicationsForInstallation() {
    Vector<pkg::AppClosingRule>& rules = ClosingRules();
    if (rules.IsEmpty()) return;
    CloseApplications(rules, kCloseInstallPass);
    // Only the rules marked for the uninstaller survive. ClosingRules returns a reference, so the
    // assignment below changes the shared list, and later passes see just these.
    Vector<pkg::AppClosingRule> kept;
    for (int i = 0; i < rules.Count(); ++i)
        if (rules[i].passMask & kCloseKeepForUninstall) kept.Add(rules[i]);
    rules = kept;
    // The closed programs take their windows down meanwhile; the installer's
    // own window comes back to the front afterwards.
    PumpMessagesFor(kSettleAfterClosingMs);
    if (BackgroundWindow()) SetForegroundWindow((HWND)BackgroundWindow());
}

void CloseApplicationsBeforeConfirmation() { CloseApplications(ClosingRules(), kCloseBeforeConfirmation); }

void CloseApplicationsAfterConfirmation() { CloseApplications(ClosingRules(), kCloseAfterConfirmation); }

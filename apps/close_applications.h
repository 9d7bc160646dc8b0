#pragma once

// Closing running applications whose files the installation replaces or the
// uninstallation removes. Each rule recognises top-level windows by class and
// title and says what to do with the program that owns one: ask it to close,
// make it quit, ask the user to close it, or terminate it.

#include <windows.h>

#include "base/fr_core.h"
#include "package/settings.h"
#include "package/text_records.h"

// Pass masks: the package gives each rule its own; the uninstaller sets 2 for
// forced closing (before its confirmation) and 4 for asking (after it).
constexpr uint32_t kCloseInstallPass = 0x1;
constexpr uint32_t kCloseKeepForUninstall = 0x2;
constexpr uint32_t kCloseBeforeConfirmation = 0x2;
constexpr uint32_t kCloseAfterConfirmation = 0x4;

enum CloseKind : uint32_t {
    kCloseAsk = 0,        // WM_CLOSE
    kCloseQuit = 1,       // WM_QUIT
    kCloseAskUser = 2,    // Retry/Cancel until the window is gone
    kCloseTerminate = 3,  // end the owning process
};

// Each pattern as PatternMatches reads it; a rule with both patterns empty
// matches nothing.
bool RuleMatchesWindow(const pkg::AppClosingRule& rule, HWND window);

// Applies to every top-level window the first rule of the pass that matches
// it. Cancel in a kind 2 question ends the program (exit code 1).
void CloseApplications(const Vector<pkg::AppClosingRule>& rules, uint32_t passMask);

// The installation's pass: mask 1, then only the rules kept for the
// uninstallation stay in the session's list (they go to Uninstall.DAT).
void CloseApplicationsForInstallation();

// The uninstaller's passes around its confirmation question.
void CloseApplicationsBeforeConfirmation();
void CloseApplicationsAfterConfirmation();

#pragma once

// What the log, the batch runner and the deletion steps read from and set in
// the session, gathered in one place.

#include "base/fr_core.h"
#include "package/settings.h"

#include <windows.h>

// --- Session -------------------------------------------------------------------
bool GlueAutomaticMode();
String GlueInstallDirW();
HWND GlueOwnerWindow();
Vector<pkg::FileDeletion>& GlueSessionDeletions();
// ProductFlags 0x4000 (installing) or 0x0000200000000000 (uninstalling).
void GlueSetRestartFlag(bool installing);
void GluePumpMessages();

// --- For the installation log --------------------------------------------------
uint64_t GlueProductFlags();
void GlueClearProductFlags(uint64_t bits);
String GlueProductNameA();
String GlueInstallDirA();
String GlueVersionA();
String GlueOldVersionA();
String GlueUninstallDirFile(const char* name);  // narrow path of UninstallDir\name
String GlueLanguageStringAnsi(int number);     // "?" for what the ANSI code page lacks
String GlueLanguageStringW(int number);
// The summary page's optional after-installation actions: any configured.
bool GlueHasAfterInstallActions();

// --- For the batch variables ------------------------------------------------------
class FolderVariables;
const FolderVariables& GlueFolderVariables();

// --- For the package's batches ------------------------------------------------------
uint32_t GlueProductFlags2();
bool GlueIsUpgrade();
bool GlueIsReinstallation();
bool GlueIsSameVersion();

#pragma once

// MSI packages that a product carries: installed by the system's Windows
// Installer right after their file is written, and removed again at
// uninstallation when the record asks for it.

#include <cstdint>

#include "base/fr_core.h"

// path: the written package (narrow path); removeAtUninstall: the record
// asks for its removal, so [MSI] of Uninstall.DAT keeps it.
void InstallMsiPackage(const String& path, int uiLevel, bool removeAtUninstall);

// Every [MSI] line of Uninstall.DAT; the lines whose removal failed stay
// for the rewritten file.
void RemoveMsiPackagesStep();

// The result of one MsiInstallProductW call under the crash guard: 120 when
// the library or the function is missing, 1064 after a crash inside.
uint32_t RunMsiInstall(const String& pathW, int uiLevel, const wchar_t* properties);

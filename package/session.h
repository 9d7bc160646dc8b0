#pragma once

// InstallSession: the one process-wide record of a run, created at entry and
// never freed before the process ends. Every subsystem reads it and adds its
// results; add members in the group of the subsystem that sets them. Values
// shared across subsystems carry their folder-variable names, with a W suffix
// for the wide form and an A suffix for the narrow one.
//
// The header is portable (the package reader and settings are host-tested),
// so system handles are held as opaque pointers.

#include "base/fr_core.h"
#include "package/installer_package.h"

typedef void* SystemHandle;  // HMODULE, HICON, HWND, HANDLE

struct InstallSession {
    // --- Command line ---------------------------------------------------------
    bool automaticMode = false;  // "/a"; the settings block may force it on or off
    bool uninstallMode = false;  // "/u"
    String uninstallName;        // "/u:" name, ANSI code page
    bool startMinimized = false; // "MIN": the background window starts minimised
    String ProductNameW;         // "/n:", else from the settings block
    String ProductNameA;         // ANSI code page, unconvertible characters as "?"
    String InstallDirW;          // "/d:", later the directory the wizard decides
    String InstallDirA;          // plain when ASCII, else the narrow path form ("|" + UTF-8)
    String runAfterW;            // "/r:": run after a successful installation
    String batchAdditions[3];    // "/b1:" "/b2:" "/b3:": pre-, post-installation and exit batch, ANSI

    // --- Start-up ---------------------------------------------------------------
    SystemHandle moduleHandle = nullptr;
    // Loaded at the first window that shows them (LargeIcon()): loading an
    // icon makes the desktop window, which a run without windows never needs.
    SystemHandle largeIcon = nullptr;  // icon resource 1 at the system's large size
    SystemHandle smallIcon = nullptr;  // and at its small size
    String iconFileW;                  // when set, the icons come from this file instead
    bool iconsLoaded = false;
    String ownPathW;                   // full path of the installer file
    SystemHandle ownFile = nullptr;    // the installer file, open for reading for the whole run
    int32_t installerFileSize = 0;

    // --- Package (reader and settings) ---------------------------------------
    // Header, settings with the string table and the language of all texts
    // (installer.settings.languageIndex), runtime image and data area.
    pkg::InstallerPackage installer;
    uint32_t ProductFlags2 = 0;        // the outer header's flags, recorded as "ProductFlags2"
    int32_t uninstallerImageSize = 0;  // length of the runtime image used as the uninstaller
                                       // (the image itself: installer.runtimeImage)
    String settingsNotes;              // values of the settings that were clamped, for the log

    // --- Installation directory, earlier installation, wizard choices -------------
    String previousDirW;               // the earlier installation's "InstallLocation"
    bool previousDirExists = false;    // the earlier installation's directory still exists
    String previousSharedFilesA;       // its "SharedFiles"
    String previousProductFontsA;      // its "ProductFonts"
    String previousUninstallDataW;     // its Uninstall.DAT, by its "UninstallSubdir"; empty: no key
    bool useExistingDir = false;       // InstallDir is the earlier installation's: no page, no checks
    String previousStartMenuW;         // its "ProductStartMenu"
    String OldVersionW, OldVersionA;   // its "DisplayVersion"
    bool sameVersion = false, upgrade = false, downgrade = false;  // only when compared
    String startMenuFolderW;           // the start-menu folder of the shortcuts
    int64_t requiredSpace = -1;        // bytes the package needs on the target drive; -1: not yet
    bool finishProgramChosen = false, finishCommandChosen = false;  // the summary page's boxes
    bool viewLogChosen = false, finishDocumentChosen = false;

    // --- Installation ---------------------------------------------------------------
    String SharedDirW, SharedDirA;       // the shared-files folder
    String UninstallDirW, UninstallDirA; // InstallDir joined with the uninstall subfolder
    bool redirectionDisabled = false;    // a 64-bit product turned System32 redirection off
    void* redirectionOldValue = nullptr;

    // --- Windows ----------------------------------------------------------------
    SystemHandle backgroundWindow = nullptr;  // the full-screen window, when the settings allow it
    SystemHandle progressWindow = nullptr;    // the progress dialog while it exists

    // --- Notification request -----------------------------------------------------
    SystemHandle notifyThread = nullptr;  // background request of the notification address
    bool firewallExceptionAdded = false;  // the installer allowed itself through the firewall for it
};

// The run's session (created on first use, never destroyed).
InstallSession& Session();

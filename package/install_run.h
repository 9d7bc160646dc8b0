#pragma once

// The run-local state of one installation: filled by file installation,
// consumed by the steps after it (registrations, shortcuts, pending-operation
// clean-up, the uninstall registration). Created empty when the install
// sequence starts; lives until the process ends.

#include "base/fr_core.h"
#include "package/settings.h"

// Marker bytes of the shared-file list, read back by the uninstaller.
constexpr char kSharedKeep = ' ';
constexpr char kSharedComServer = '^';
constexpr char kSharedTypeLibrary = '\xA9';

struct InstallRun {
    bool removableTarget = false;  // InstallDir is on a removable, CD-ROM or RAM drive

    Vector<String> comFiles;          // kind 7 destinations, narrow paths
    Vector<String> typeLibraries;     // kind 8
    Vector<String> drivers;           // kind 10, after a successful write
    Vector<String> sharedFiles;       // destination + marker (none: remove at count 0)
    String sharedFilesText;           // "\"entry\"" joined by ";": the entries counted this run
    Vector<String> installedFiles;    // lower-case destinations written this run
    String productFonts;              // "\"label\" \"name\" " per font
    bool fontAdded = false;           // at least one font was registered
    // Requests of kind-5 records and of files with shortcut flags; the
    // startup mark stands for kind 5. Names stay UTF-8 as in the package.
    Vector<pkg::ShortcutRequest> shortcutRequests;
};

InstallRun& CurrentInstallRun();

#include "builder/manifest/file_kinds.h"

const EnumName kFileKindNames[] = {
    {"install", 0},   // InstallDir
    {"shared", 1},    // SharedDir, reference-counted
    {"font", 4},      // the font folder, registered
    {"startup", 5},   // InstallDir, with a startup shortcut
    {"system", 6},    // the system folder, by version
    {"com", 7},       // the system folder, registered as a COM server
    {"typelib", 8},   // the system folder, registered as a type library
    {"versioned", 9}, // InstallDir, replaced only by a newer version
    {"driver", 10},   // InstallDir, installed as a driver
    {"msi", 11},      // InstallDir, installed with Windows Installer
    {"applet", 12},   // InstallDir, registered as a control-panel applet
    {nullptr, 0}};

/*
 * Defines the plain value types that carry a package's settings to the install and uninstall
 * steps. PackageSettings is the root: single values are direct members, repeated entries sit in
 * vectors of the small record structs, and texts for display are looked up in the string table by
 * number and languageIndex. Numbers have initial values here, so an object that has not been
 * filled can still be read. The object is not frozen after loading, as the session functions
 * change flags and hand out some of its lists for writing.
 */
#pragma once

// The settings of the package, as read from its settings block. Narrow texts
// (zstrings) are kept as stored, 8-bit; wide texts (wzstrings) as UTF-16.
// Each member's comment names its settings field.

#include <cstdint>

#include "base/containers.h"
#include "base/string.h"
#include "package/stream_reader.h"
#include "package/string_table.h"

namespace pkg {

// GlueSessionDeletions returns the list of these as a writable reference, so the list can change
// during the run.
struct FileDeletion {  // field 69
    String pattern;
    uint32_t dateCondition = 0;
    String date;
    uint32_t flags = 0;
};

struct FileAssociation {  // field 70
    uint32_t kind = 0;
    String extension, className, description, verb, verbLabel, command;
    String language;  // wide; empty: every language
    String icon;
};

struct ShortcutRequest {  // field 71
    String target;
    // String serves narrow, UTF-8 and wide text alike, so the type does not show which conversion
    // a member needs; the notes beside the members do.
    String name;  // UTF-8
    String icon, arguments, workingFolder;
    // Three separate members, so one request can ask for several places at once.
    uint32_t desktop = 0, startMenu = 0, startup = 0;
    String otherFolder;
    uint32_t showMode = 0, permanent = 0;
    // Set by the install sequence, not stored in the package.
    bool expandTarget = false;    // folder variables in the target
    // Stays false for an entry that the install sequence has not marked.
    bool uninstallerItem = false; // a failure to make it is not reported
};

struct UninstallValue {  // field 73
    String name;
    uint32_t kind = 0;
    String text;
};

// ClosingRules() gives out the list of these for writing, so it need not match what the package
// stored.
struct AppClosingRule {  // field 75
    String classPattern, titlePattern, application;
    uint32_t kind = 0, passMask = 0;
};

struct PackageSettings {
    // Some flags lie above bit 31, such as 0x0000200000000000, so masks have to be 64 bits wide.
    // Restart bits are added during the run.
    uint64_t productFlags = 0;      // 1
    // 0 leaves the mode as the command line set it.
    uint32_t automaticOverride = 0; // 2: 1 on, 2 off
    String taskbarText;             // 3
    String displayTitle;            // 4 (wide)
    double titleSize = 0;           // 5
    uint32_t dialogPosition = 27;   // 6
    uint32_t minStepTime = 0;       // 7
    // 1 makes the folder variables use the start menu of all users.
    uint32_t shortcutMode = 0;      // 8
    PackageDateTime uninstallerTime;  // 9
    String publisher;               // 10
    // The command line can give another name, so code that needs the name in effect reads the
    // session's ProductNameA.
    String productName;             // 11
    String description;             // 12
    // A choice, not a set of bits: the code compares it with 1, which also turns System32
    // redirection off.
    uint32_t bitness = 0;           // 13: 1 64-bit, 2 32-bit only
    uint32_t sharedLocation = 0;    // 14
    // Just a starting value: it is copied to the session when no shared folder is set there, and
    // the session's SharedDirA counts from then on.
    String sharedFolder;            // 15
    String removableSharedFolder;   // 16
    String startMenuFolder;         // 17 (wide)
    String productVersion;          // 18
    String defaultDirectory;        // 19
    String productRegistryKey;      // 20
    String registry2Text;           // 21
    uint32_t bitmapSize = 0;        // 22
    uint32_t stretchMode = 0;       // 23
    String greetingLink;            // 24
    Vector<String> licenceTexts;    // 25
    Vector<String> readmeTexts;     // 26
    String uninstallSubfolder;      // 27
    String uninstallerFileName;     // 28
    // When empty, UninstallKeyName() falls back to the session's product name.
    String uninstallKeyName;        // 29
    String directoryRegistryValue;  // 30
    String caption;                 // 31 (wide; placeholders replaced at load)
    uint32_t sidePictureFrame = 0;  // 32
    uint32_t titleColour = 0;       // 33
    uint32_t titleShadow = 0;       // 34
    uint32_t titlePosition = 0;     // 35
    String titleFont;               // 36
    uint32_t topColour = 0;         // 37
    uint32_t bottomColour = 0;      // 38
    String backgroundPicture;       // 39: packed bitmap
    uint32_t bitmapTpi = 0;         // 39
    // A repeated number means that one settings field fills several members; field 40 fills five.
    uint32_t copyrightPosition = 0; // 40: 0 none
    uint32_t copyrightColour = 0;   // 40
    double copyrightSize = 0;       // 40
    String copyrightText;           // 40 (wide)
    String copyrightFont;           // 40
    String masterProductKey;        // 41
    String masterProductName;       // 41
    String desktopFolder;           // 42
    String desktopIcon;             // 43
    String preInstallBatch;         // 44
    String postInstallBatch;        // 45
    String installExitBatch;        // 46
    String uninstallBatch1;         // 47
    String uninstallBatch2;         // 48
    String upgradeBatch;            // 49
    String reinstallBatch;          // 50
    String reserved;                // 51
    uint32_t excludedSystems = 0;   // 52
    uint32_t dataFromFile = 0;      // 53
    // One non-empty text among this and the next two is enough for GlueHasAfterInstallActions to
    // return true.
    String finishProgram;           // 54
    String finishCommand;           // 55
    String finishDocument;          // 56
    String notifyInstall;           // 57
    String notifyUpgrade;           // 58
    String notifyDowngrade;         // 59
    String notifyReinstall;         // 60
    String notifyUninstall;         // 61
    String upgradeMinimum;          // 62
    String noDowngradeBelow;        // 63
    String password;                // 64
    String mustUninstallBelow;      // 65
    String firewallPorts;           // 66
    uint64_t extraSpace = 0;        // 67
    uint32_t greetingLayout = 0;    // 67: the page layouts
    uint32_t languageLayout = 0;
    uint32_t licenceLayout = 0;
    uint32_t readmeLayout = 0;
    uint32_t directoryLayout = 0;
    uint32_t startMenuLayout = 0;
    uint32_t progressLayout = 0;
    uint32_t summaryLayout = 0;
    String uninstallerIcon;         // 68
    Vector<FileDeletion> deletions;         // 69
    Vector<FileAssociation> associations;   // 70
    Vector<ShortcutRequest> shortcuts;      // 71
    String rootShortcutCommand;     // 72 (wide)
    String rootShortcutName;        // 72
    String pinCommand;              // 72 (wide)
    String pinName;                 // 72 (wide)
    Vector<UninstallValue> uninstallValues; // 73
    String productIcon;             // 74
    Vector<AppClosingRule> closingRules;    // 75
    uint32_t languageCount = 0;     // 76
    uint32_t stringCount = 0;       // 77
    StringTable strings;            // 78, 79

    // Derived at load.
    int languageIndex = 0;          // the first "English", else 0
    // A separate text fixed at load, so changing languageIndex later does not update it.
    String defaultTitle;            // wide: string 0 in languageIndex
    // Equal end colours leave nothing to blend; this also holds for the initial values, both 0.
    bool MonoColor() const { return topColour == bottomColour; }
    // With a mask of several bits, one match is enough.
    bool HasFlag(uint64_t flag) const { return (productFlags & flag) != 0; }
};

}  // namespace pkg

// These stand outside the namespace and use qualified names, one for each struct that
// PackageSettings keeps in a Vector.
KH_STRUCT_NAME(pkg::FileDeletion)
KH_STRUCT_NAME(pkg::FileAssociation)
KH_STRUCT_NAME(pkg::ShortcutRequest)
KH_STRUCT_NAME(pkg::UninstallValue)
KH_STRUCT_NAME(pkg::AppClosingRule)

#pragma once

// The content of Uninstall.DAT and its text form. The file is 8-bit text
// with CR LF line ends: the removal list from the first byte, then sections
// introduced by two line breaks and a header. [Strings] is UTF-8, each text
// escaped onto one line (files from before the escape still read); everything
// else is the session's narrow text as recorded. This unit only turns the
// content into bytes and back; where the file lives and who fills it is
// uninstall_data.h's.

#include "base/containers.h"
#include "base/string.h"
#include "package/settings.h"
#include "package/string_table.h"

// One line of [Associations]: what an association step made. Lines written
// since the uninstaller stopped deleting keys that were there before carry a
// fifth field, "+" and one letter per key the installation created (see
// shell/associations.h); lines without it come from older installations.
struct AssociationRecord {
    String extension, progId, verb, icon;
    bool createdKnown = false;
    String created;
};
KH_STRUCT_NAME(AssociationRecord)

// A language string the uninstaller shows (UTF-16 text).
struct UninstallString {
    int id = 0;
    String text;
};
KH_STRUCT_NAME(UninstallString)

struct UninstallDataContent {
    // Removal list: a path (file), "~" + path (folder removed when empty),
    // "!" + full registry value path.
    Vector<String> removals;
    Vector<UninstallString> strings; // in writing order, without 999
    String headerTextW;              // id 999
    Vector<pkg::AppClosingRule> closingRules;
    Vector<AssociationRecord> associations;
    Vector<String> firewall, inf, msi, registry; // one line each
    String registry2Text;                         // the package's text, byte for byte
    Vector<pkg::FileDeletion> deletions;          // those applying at uninstallation
    // [Created], written by installations that record what was there before
    // them: its presence says the removal list names exactly the folders the
    // installation created (removal walks no further up), and its lines are
    // the registry keys it created, rooted ("\HKLM\...", "\HKU\<sid>\...",
    // UTF-8), each the topmost key of a chain that was missing. Without it
    // (older files) removal acts as it always did.
    bool createdRecorded = false;
    Vector<String> createdKeys;
};

// The strings kept are pkg::kUninstallerStrings, then the caption as
// pkg::kUninstallerCaptionNumber.

// The whole file. Deletions are written only when their flags include 0x8.
String FormatUninstallData(const UninstallDataContent& content);

// Parses file bytes; malformed lines are skipped, nothing fails. The content
// is cleared first.
void ParseUninstallData(const String& bytes, UninstallDataContent& content);

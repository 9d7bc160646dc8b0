/*
 * Constant data describing the manifest keys outside the settings table; nothing here runs. The
 * name lists come first and pair the words a manifest may use with the numbers they stand for.
 * Rows of the key table then point at a list where the value is a choice, so a word added to a
 * list reaches the rows that use it. The default and meaning texts are separate strings and have
 * to be kept in step by hand.
 */
#include "builder/manifest/section_keys.h"

#include "builder/core/deflate.h"
#include "builder/manifest/file_kinds.h"

// The header declares these lists without a size, so the row with the null name marks the end, and
// new names go before it. "fast" and "default" are plain zlib levels, while "max" follows a shared
// constant. An exact number goes through package.compression_level instead, which takes 1 to 9.
const EnumName kCompressionLevels[] = {{"fast", 1}, {"default", 9}, {"max", kStrongDeflateLevel}, {nullptr, 0}};
// The default text of package.protection repeats the word "mask" from this list, so renaming it
// here means changing that row too.
const EnumName kProtections[] = {{"mask", 0}, {"cipher", 1}, {nullptr, 0}};
// The rules are successive numbers in steps of 4, a small field that starts at bit 2, not flags to
// combine. ORing "never" (0x04) with "if-exists" (0x08) gives 0x0C, which is "if-missing", so a
// file entry can carry just one rule.
const EnumName kOverwriteRules[] = {{"always", 0x00},    {"never", 0x04},        {"if-exists", 0x08},
                                    {"if-missing", 0x0C}, {"unless-newer", 0x10}, {nullptr, 0}};
// Unlike the overwrite rules these are single bits, the Windows FILE_ATTRIBUTE_ values, so an
// array of names can be ORed together: "readonly" and "hidden" make 0x3. A new name has to keep
// the value Windows gives it.
const EnumName kFileAttributeNames[] = {{"readonly", 0x1}, {"hidden", 0x2},      {"system", 0x4},
                                        {"archive", 0x20}, {"temporary", 0x100}, {"not_indexed", 0x2000},
                                        {nullptr, 0}};
// The numbers fall into groups that decide how delete.value is to be read: 0 needs no value, 1 to
// 3 compare a time and 4 to 6 compare a size. "from" and "at-least" are lower limits, "until" and
// "at-most" upper ones.
const EnumName kDeletionConditions[] = {{"always", 0},       {"time-equals", 1},   {"time-from", 2},
                                        {"time-until", 3},   {"size-equals", 4},   {"size-at-least", 5},
                                        {"size-at-most", 6}, {nullptr, 0}};
// Here 0 is the kind an entry gets when it names none, matching the default text "normal" in the
// association.kind row.
const EnumName kAssociationKinds[] = {{"normal", 0}, {"default-verb", 1}, {"open-with", 2}, {nullptr, 0}};
// These numbers are the package's own, not the SW_ constants of Windows, where normal is 1,
// minimised 2 and maximised 3. Passing one straight to a Windows show call would open the wrong
// kind of window.
const EnumName kShowModes[] = {{"normal", 0}, {"minimised", 1}, {"maximised", 2}, {nullptr, 0}};
// The values equal the Windows registry types REG_SZ 1, REG_EXPAND_SZ 2, REG_DWORD 4 and
// REG_BINARY 3, which is why "raw" comes last yet has the lower number. The order of the rows
// carries no meaning; the number does.
const EnumName kUninstallValueKinds[] = {{"text", 1}, {"expand-text", 2}, {"number", 4}, {"raw", 3}, {nullptr, 0}};
// The default "close" is 0, so an entry that leaves close.action out and one that spells the
// default mean the same number.
const EnumName kCloseActions[] = {{"close", 0}, {"quit", 1}, {"ask", 2}, {"terminate", 3}, {nullptr, 0}};
// These are the type numbers of the Windows registry itself, hence the gaps: 5, 6 and 8 to 10 are
// types the manifest does not offer. They must not be renumbered to close up.
const EnumName kRegistryTypes[] = {{"string", 1}, {"expand-string", 2}, {"binary", 3}, {"dword", 4},
                                   {"multi-string", 7}, {"qword", 11}, {nullptr, 0}};
// The protocols work as two bits: "both" is 3 because it joins "tcp" (1) and "udp" (2).
const EnumName kFirewallProtocols[] = {{"tcp", 1}, {"udp", 2}, {"both", 3}, {nullptr, 0}};

namespace {

using S = ValueShape;
// The largest unsigned 32-bit value, held in 64 bits because the limits in a row are int64_t. As a
// 32-bit signed number it would turn into -1 and leave an empty range above the minimum of 0.
constexpr int64_t kU32 = 0xFFFFFFFFLL;

}  // namespace

// Rows are filled in by position, so their values must follow the order of the fields in
// SectionKey. The list flag is false for the single sections at the top and true for the entries
// of repeated sections below. A name list is given for the choice and attribute shapes and is null
// otherwise; the limits count where an integer is accepted, and 0, 0 elsewhere is a filler.
// files.kind, for example, takes a name or a number from 0 to 12. Default texts are written as
// they would stand in a manifest, so strings carry their own quotes, and rows marked required say
// "required" there.
const SectionKey kSectionKeys[] = {
    {"package.runtime", false, S::kString, nullptr, 0, 0, false, "beside the builder", "the runtime program to copy (`--runtime` overrides)"},
    {"package.output", false, S::kString, nullptr, 0, 0, false, "none", "the installer to write (`-o` overrides)"},
    {"package.compression", false, S::kBoolean, nullptr, 0, 0, false, "true", "compress the file data; the settings are always compressed"},
    {"package.level", false, S::kChoice, kCompressionLevels, 0, 0, false, "\"default\"", "how hard to compress: zlib level 1, zlib level 9, or libdeflate's strongest level (Linux builder)"},
    {"package.compression_level", false, S::kInteger, nullptr, 1, 9, false, "9", "or the exact zlib level; not together with level"},
    {"package.protection", false, S::kChoice, kProtections, 0, 0, false, "\"mask\"", "settings masked with their checksum, or settings and data enciphered with Blowfish"},
    {"package.cipher_key", false, S::kString, nullptr, 0, 0, false, "none", "the cipher key, 16 hexadecimal digits"},
    {"package.cipher_key_env", false, S::kString, nullptr, 0, 0, false, "none", "environment variable holding the cipher key"},
    {"signing.pkcs12", false, S::kString, nullptr, 0, 0, false, "none", "PKCS#12 file with the certificate and its key"},
    {"signing.certificate", false, S::kString, nullptr, 0, 0, false, "none", "or a certificate file (PEM or DER)..."},
    {"signing.key", false, S::kString, nullptr, 0, 0, false, "none", "...and its private key"},
    {"signing.password_env", false, S::kString, nullptr, 0, 0, false, "none", "environment variable holding the password"},
    {"signing.timestamp_url", false, S::kString, nullptr, 0, 0, false, "none", "RFC 3161 time-stamping service"},
    {"signing.description", false, S::kString, nullptr, 0, 0, false, "none", "program name the consent prompt shows"},
    {"signing.url", false, S::kString, nullptr, 0, 0, false, "none", "the publisher's address, likewise"},
    {"uninstall.enabled", false, S::kBoolean, nullptr, 0, 0, false, "true", "give the product an uninstaller"},
    {"strings.languages", false, S::kStrings, nullptr, 0, 0, false, "[\"English\"]", "the languages, in order"},

    {"files.source", true, S::kString, nullptr, 0, 0, true, "required", "a file, a folder or a glob"},
    {"files.exclude", true, S::kStrings, nullptr, 0, 0, false, "[]", "globs matched against the relative names"},
    {"files.kind", true, S::kChoiceOrInteger, kFileKindNames, 0, 12, false, "\"install\"", "where and how the files go"},
    {"files.destination", true, S::kString, nullptr, 0, 0, false, "\"\"", "a folder inside the kind's folder"},
    {"files.folder", true, S::kString, nullptr, 0, 0, false, "\"\"", "a destination folder text instead"},
    {"files.overwrite", true, S::kChoice, kOverwriteRules, 0, 0, false, "\"always\"", "when an existing file is replaced"},
    {"files.desktop_shortcut", true, S::kBoolean, nullptr, 0, 0, false, "false", "a desktop shortcut to each file, named by label"},
    {"files.start_menu_shortcut", true, S::kBoolean, nullptr, 0, 0, false, "false", "a start-menu shortcut to each file, named by label"},
    {"files.shortcut_file", true, S::kString, nullptr, 0, 0, false, "\"\"", "the one file of a folder that gets the shortcuts"},
    {"files.permanent", true, S::kBoolean, nullptr, 0, 0, false, "false", "the uninstaller leaves the files in place"},
    {"files.uninstall_folder", true, S::kBoolean, nullptr, 0, 0, false, "false", "install into the uninstall folder"},
    {"files.msi_remove", true, S::kBoolean, nullptr, 0, 0, false, "false", "kind \"msi\": remove the product at uninstall"},
    {"files.flags", true, S::kInteger, nullptr, 0, kU32, false, "0", "further record bits, ORed in"},
    {"files.attributes", true, S::kAttributes, kFileAttributeNames, -1, 0x7FFFFFFF, false, "keep", "the files' attributes"},
    {"files.time", true, S::kStamp, nullptr, 0, 0, false, "\"source\"", "the files' time stamp"},
    {"files.label", true, S::kString, nullptr, 0, 0, false, "\"\"", "shortcut name, version, font or applet name, by kind"},
    {"files.shortcut_icon", true, S::kString, nullptr, 0, 0, false, "\"\"", "icon of the file's shortcuts"},
    {"files.arguments", true, S::kString, nullptr, 0, 0, false, "\"\"", "arguments of the file's shortcuts"},
    {"files.working_folder", true, S::kString, nullptr, 0, 0, false, "\"\"", "working folder of the file's shortcuts"},
    {"files.ui_level", true, S::kInteger, nullptr, INT32_MIN, INT32_MAX, false, "0", "kind \"msi\": user-interface level"},

    {"delete.pattern", true, S::kString, nullptr, 0, 0, true, "required", "files to delete (wildcards)"},
    {"delete.when", true, S::kChoice, kDeletionConditions, 0, 0, false, "\"always\"", "condition on the file"},
    {"delete.value", true, S::kString, nullptr, 0, 0, false, "\"\"", "the condition's time or size"},
    {"delete.install", true, S::kBoolean, nullptr, 0, 0, false, "true", "delete at installation"},
    {"delete.uninstall", true, S::kBoolean, nullptr, 0, 0, false, "false", "delete at uninstallation"},
    {"delete.at_restart", true, S::kBoolean, nullptr, 0, 0, false, "false", "delete at the next restart"},
    {"delete.at_restart_on_failure", true, S::kBoolean, nullptr, 0, 0, false, "false", "at the next restart when it fails now"},

    {"association.kind", true, S::kChoice, kAssociationKinds, 0, 0, false, "\"normal\"", "what the association does"},
    {"association.extension", true, S::kString, nullptr, 0, 0, true, "required", "the file extension"},
    {"association.class", true, S::kString, nullptr, 0, 0, false, "\"\"", "the class; empty or \"!...\" adopts the existing one"},
    {"association.description", true, S::kString, nullptr, 0, 0, false, "\"\"", "the class's description"},
    {"association.verb", true, S::kString, nullptr, 0, 0, false, "\"open\"", "the verb"},
    {"association.verb_label", true, S::kString, nullptr, 0, 0, false, "\"\"", "the verb's menu text"},
    {"association.command", true, S::kString, nullptr, 0, 0, false, "\"\"", "the verb's command"},
    {"association.language", true, S::kString, nullptr, 0, 0, false, "\"\"", "only for this language"},
    {"association.icon", true, S::kString, nullptr, 0, 0, false, "\"\"", "the class's icon"},

    {"shortcut.target", true, S::kString, nullptr, 0, 0, true, "required", "program or document"},
    {"shortcut.name", true, S::kString, nullptr, 0, 0, true, "required", "link name, may hold sub-folders"},
    {"shortcut.icon", true, S::kString, nullptr, 0, 0, false, "\"\"", "icon file"},
    {"shortcut.arguments", true, S::kString, nullptr, 0, 0, false, "\"\"", "command-line arguments"},
    {"shortcut.working_folder", true, S::kString, nullptr, 0, 0, false, "\"\"", "start-in folder"},
    {"shortcut.desktop", true, S::kBoolean, nullptr, 0, 0, false, "false", "on the desktop"},
    {"shortcut.start_menu", true, S::kBoolean, nullptr, 0, 0, false, "false", "in the start-menu folder"},
    {"shortcut.startup", true, S::kBoolean, nullptr, 0, 0, false, "false", "in the startup folder"},
    {"shortcut.folder", true, S::kString, nullptr, 0, 0, false, "\"\"", "in this further folder"},
    {"shortcut.show", true, S::kChoice, kShowModes, 0, 0, false, "\"normal\"", "window of the started program"},
    {"shortcut.permanent", true, S::kBoolean, nullptr, 0, 0, false, "false", "the uninstaller leaves it"},

    {"uninstall_value.name", true, S::kString, nullptr, 0, 0, true, "required", "value name; sub\\name for a sub-key"},
    {"uninstall_value.kind", true, S::kChoice, kUninstallValueKinds, 0, 0, false, "\"text\"", "the value's type"},
    {"uninstall_value.text", true, S::kString, nullptr, 0, 0, false, "\"\"", "the value's data"},

    {"close.class", true, S::kString, nullptr, 0, 0, false, "\"\"", "window class pattern"},
    {"close.title", true, S::kString, nullptr, 0, 0, false, "\"\"", "window title pattern"},
    {"close.application", true, S::kString, nullptr, 0, 0, false, "\"\"", "name shown to the user"},
    {"close.action", true, S::kChoice, kCloseActions, 0, 0, false, "\"close\"", "how the application is closed"},
    {"close.install", true, S::kBoolean, nullptr, 0, 0, false, "true", "at installation"},
    {"close.uninstall", true, S::kBoolean, nullptr, 0, 0, false, "false", "at uninstallation"},

    {"registry.key", true, S::kString, nullptr, 0, 0, true, "required", "\\HKLM\\..., \\HKCU\\..., \\HKCR\\... or \\HKAU\\..."},
    {"registry.name", true, S::kString, nullptr, 0, 0, false, "\"\"", "value name"},
    {"registry.type", true, S::kChoice, kRegistryTypes, 0, 0, false, "\"string\"", "value type"},
    {"registry.data", true, S::kStrings, nullptr, 0, 0, false, "\"\"", "value data; a list for a multi-string"},
    {"registry.uninstall_only", true, S::kBoolean, nullptr, 0, 0, false, "false", "written by the uninstaller alone"},
    {"registry.remove", true, S::kBoolean, nullptr, 0, 0, false, "true", "deleted at uninstallation"},

    {"firewall.program", true, S::kString, nullptr, 0, 0, false, "\"\"", "program let through, or..."},
    {"firewall.port", true, S::kInteger, nullptr, 0, 65535, false, "none", "...the port opened"},
    {"firewall.name", true, S::kString, nullptr, 0, 0, true, "required", "the exception's name"},
    {"firewall.protocol", true, S::kChoice, kFirewallProtocols, 0, 0, false, "\"both\"", "protocol"},
    {"firewall.permanent", true, S::kBoolean, nullptr, 0, 0, false, "false", "the uninstaller leaves it"},
};
// This table has no closing null row, unlike the name lists, so users need the count. It has to be
// worked out here, after the array: the header declares the array without a size, and sizeof
// cannot be applied to that.
const int kSectionKeyCount = sizeof(kSectionKeys) / sizeof(kSectionKeys[0]);

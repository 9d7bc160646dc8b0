/*
 * Lays out the settings block as constant data: 97 rows that spell out 80 numbered fields with
 * their ranges, gates, error codes and element layouts. Small constexpr builders fill the parts of
 * a row that its shape uses and leave the others at zero or null. The reader takes the rows from
 * first to last, so a row's place in the table is its place in the block. Some rows lean on
 * earlier ones: gates look back at the product flags or at the first row of their own field, and
 * the language names and strings need both counts.
 */
#include "package/settings_fields.h"

#include <cstring>

#include "package/format.h"

namespace pkg {

namespace {

using K = FieldKind;
using G = FieldGate;

// Code 0 switches off the range check in ReadSettings. That matters because limit is 0 here too:
// with a code set, a number above 0 would be rejected.
constexpr SettingsField Row(uint8_t number, K kind, const char* name) {
    return {number, kind, name, 0, 0, 0, G::Always, 0, nullptr, 0, nullptr};
}
// Both bounds are inclusive, and a non-zero code is what makes the reader compare them. With 0 and
// 9999 for min_step_time, 9999 passes and 10000 ends the reading with kCorruptStepTime.
constexpr SettingsField Ranged(uint8_t number, K kind, const char* name, uint32_t minimum, uint32_t maximum,
                               uint8_t code) {
    return {number, kind, name, minimum, maximum, code, G::Always, 0, nullptr, 0, nullptr};
}
// The limit slot carries an exact byte count here, not a maximum: 20 for "reserved" makes the
// reader take 20 bytes.
constexpr SettingsField Sized(uint8_t number, const char* name, uint32_t size) {
    return {number, K::Bytes, name, 0, size, 0, G::Always, 0, nullptr, 0, nullptr};
}
// The gate tests product_flags as already read, so such a row has to come after the first row of
// the table.
constexpr SettingsField IfFlag(uint8_t number, K kind, const char* name, uint64_t flag) {
    return {number, kind, name, 0, 0, 0, G::ProductFlag, flag, nullptr, 0, nullptr};
}
// The gate looks at the first row with the same number. Such a row must follow its lead row, or it
// would become the lead itself and test a value not yet read.
constexpr SettingsField IfLead(uint8_t number, K kind, const char* name) {
    return {number, kind, name, 0, 0, 0, G::LeadNonZero, 0, nullptr, 0, nullptr};
}
// N is deduced from the array, so memberCount cannot drift from the layout. Counted lists leave
// sentinel null, as their length is stored in front of the entries.
template <size_t N>
constexpr SettingsField List(uint8_t number, K kind, const char* name, uint8_t code, const ElementMember (&members)[N],
                             const char* sentinel = nullptr) {
    return {number, kind, name, 0, kMaxListEntries, code, G::Always, 0, members, uint8_t(N), sentinel};
}

}  // namespace

// The order is the byte order of an entry, and the reader's kDeletionBinding pairs with it by
// index. The first member must stay a text, because the list ends where that text equals
// kDeletionSentinel.
const ElementMember kDeletionMembers[4] = {
    {K::ZString, "pattern"}, {K::U8, "date_condition"}, {K::ZString, "date"}, {K::U8, "flags"}};

// Here "language" is the one UTF-16 text and ends at a two-byte zero, while the other texts end at
// a single zero byte. A wrong kind would shift everything read after it.
const ElementMember kAssociationMembers[9] = {
    {K::U32, "kind"},        {K::ZString, "extension"},  {K::ZString, "class"},
    {K::ZString, "description"}, {K::ZString, "verb"},   {K::ZString, "verb_label"},
    {K::ZString, "command"}, {K::WZString, "language"},  {K::ZString, "icon"}};

// The reader compares only the number of members with kShortcutBinding, not their names. Swapping
// two entries here needs the same swap there.
const ElementMember kShortcutMembers[11] = {
    {K::ZString, "target"},  {K::ZString, "name"},        {K::ZString, "icon"},
    {K::ZString, "arguments"}, {K::ZString, "working_folder"}, {K::U8, "desktop"},
    {K::U8, "start_menu"},   {K::U8, "startup"},          {K::ZString, "other_folder"},
    {K::U8, "show_mode"},    {K::U8, "permanent"}};

const ElementMember kUninstallValueMembers[3] = {{K::ZString, "name"}, {K::U8, "kind"}, {K::ZString, "text"}};

// The list ends at a "class_pattern" equal to kClosingRuleSentinel, which has a tilde where
// kDeletionSentinel has a space, so the two end texts are not interchangeable.
const ElementMember kClosingRuleMembers[5] = {
    {K::ZString, "class_pattern"}, {K::ZString, "title_pattern"}, {K::ZString, "application"},
    {K::U8, "kind"},               {K::U8, "pass_mask"}};

// Adding, removing or moving a row needs the same change in the reader's kBindings. Rows of one
// field must stay adjacent: the reader takes a change of number as the end of a field, so a split
// field would have its end step run twice.
const SettingsField kSettingsFields[] = {
    Row(1, K::U64, "product_flags"),
    Row(2, K::U8, "automatic_override"),
    Row(3, K::ZString, "taskbar_text"),
    Row(4, K::WZString, "display_title"),
    Row(5, K::F64, "title_size"),
    Row(6, K::U32, "dialog_position"),
    Ranged(7, K::U16, "min_step_time", 0, 9999, kCorruptStepTime),
    Row(8, K::U8, "shortcut_mode"),
    Row(9, K::DateTime, "uninstaller_time"),
    Row(10, K::ZString, "publisher"),
    Row(11, K::ZString, "product_name"),
    Row(12, K::ZString, "description"),
    Row(13, K::U8, "bitness"),
    Row(14, K::U8, "shared_location"),
    Row(15, K::ZString, "shared_folder"),
    Row(16, K::ZString, "removable_shared_folder"),
    Row(17, K::WZString, "start_menu_folder"),
    Row(18, K::ZString, "product_version"),
    Row(19, K::ZString, "default_directory"),
    Row(20, K::ZString, "product_registry_key"),
    Row(21, K::ZString, "registry2_text"),
    Ranged(22, K::U32, "bitmap_size", 0, 100, kCorruptBitmapSize),
    Row(23, K::U32, "stretch_mode"),
    Row(24, K::Blob16, "greeting_link"),
    {25, K::BlobList, "licence_texts", 0, 20, kCorruptLicenceCount, G::Always, 0, nullptr, 0, nullptr},
    {26, K::BlobList, "readme_texts", 0, 20, kCorruptReadmeCount, G::Always, 0, nullptr, 0, nullptr},
    Row(27, K::ZString, "uninstall_subfolder"),
    Row(28, K::ZString, "uninstaller_file_name"),
    Row(29, K::ZString, "uninstall_key_name"),
    Row(30, K::ZString, "directory_registry_value"),
    Row(31, K::WZString, "caption"),
    Row(32, K::U8, "side_picture_frame"),
    Row(33, K::U32, "title_colour"),
    Row(34, K::U8, "title_shadow"),
    Row(35, K::U8, "title_position"),
    Row(36, K::ZString, "title_font"),
    Row(37, K::U32, "top_colour"),
    Row(38, K::U32, "bottom_colour"),
    Row(39, K::Blob32, "background_picture"),
    IfLead(39, K::U32, "bitmap_tpi"),
    Row(40, K::U8, "copyright_position"),
    IfLead(40, K::U32, "copyright_colour"),
    IfLead(40, K::F64, "copyright_size"),
    IfLead(40, K::WZString, "copyright_text"),
    IfLead(40, K::ZString, "copyright_font"),
    IfFlag(41, K::ZString, "master_product_key", kFlagMasterProduct),
    IfFlag(41, K::ZString, "master_product_name", kFlagMasterProduct),
    Row(42, K::ZString, "desktop_folder"),
    Row(43, K::Blob32, "desktop_icon"),
    Row(44, K::ZString, "pre_install_batch"),
    Row(45, K::ZString, "post_install_batch"),
    Row(46, K::ZString, "install_exit_batch"),
    Row(47, K::ZString, "uninstall_batch1"),
    Row(48, K::ZString, "uninstall_batch2"),
    Row(49, K::ZString, "upgrade_batch"),
    Row(50, K::ZString, "reinstall_batch"),
    Sized(51, "reserved", 20),
    Row(52, K::U32, "excluded_systems"),
    Row(53, K::U8, "data_from_file"),
    Row(54, K::ZString, "finish_program"),
    Row(55, K::ZString, "finish_command"),
    Row(56, K::ZString, "finish_document"),
    Row(57, K::ZString, "notify_install"),
    Row(58, K::ZString, "notify_upgrade"),
    Row(59, K::ZString, "notify_downgrade"),
    Row(60, K::ZString, "notify_reinstall"),
    Row(61, K::ZString, "notify_uninstall"),
    Row(62, K::ZString, "upgrade_minimum"),
    Row(63, K::Blob8, "no_downgrade_below"),
    Row(64, K::ZString, "password"),
    Row(65, K::ZString, "must_uninstall_below"),
    Row(66, K::ZString, "firewall_ports"),
    Row(67, K::U64, "extra_space"),
    Row(67, K::U32, "greeting_layout"),
    Row(67, K::U32, "language_layout"),
    Row(67, K::U32, "licence_layout"),
    Row(67, K::U32, "readme_layout"),
    Row(67, K::U32, "directory_layout"),
    Row(67, K::U32, "start_menu_layout"),
    Row(67, K::U32, "progress_layout"),
    Row(67, K::U32, "summary_layout"),
    IfFlag(68, K::Blob32, "uninstaller_icon", kFlagUninstaller),
    List(69, K::SentinelList, "deletions", kCorruptDeletionSentinel, kDeletionMembers, kDeletionSentinel),
    List(70, K::CountedList, "associations", kCorruptAssociationCount, kAssociationMembers),
    List(71, K::CountedList, "shortcuts", kCorruptShortcutCount, kShortcutMembers),
    Row(72, K::WZString, "root_shortcut_command"),
    Row(72, K::ZString, "root_shortcut_name"),
    Row(72, K::WZString, "pin_command"),
    Row(72, K::WZString, "pin_name"),
    List(73, K::CountedList, "uninstall_values", kCorruptUninstallValueCount, kUninstallValueMembers),
    Row(74, K::Blob32, "product_icon"),
    List(75, K::SentinelList, "closing_rules", kCorruptClosingSentinel, kClosingRuleMembers, kClosingRuleSentinel),
    Ranged(76, K::U8, "language_count", 1, 200, kCorruptLanguageCount),
    Ranged(77, K::U32, "string_count", 1, 10000, kCorruptStringCount),
    Row(78, K::LanguageNames, "language_names"),
    Row(79, K::StringTable, "strings"),
    {80, K::EndMark, "end_mark", 0, 0, kCorruptEndMark, G::Always, 0, nullptr, 0, nullptr},
};

// Counts rows, not fields: 97 against the 80 of kSettingsFieldCount, because fields 39, 40, 41, 67
// and 72 have several rows each.
const size_t kSettingsFieldRows = sizeof kSettingsFields / sizeof kSettingsFields[0];

// Compares exactly, including case, and the names in the table are unique. The result points into
// the static table, so it stays valid and must not be freed.
const SettingsField* FindSettingsField(const char* name) {
    for (size_t i = 0; i < kSettingsFieldRows; ++i)
        if (std::strcmp(kSettingsFields[i].name, name) == 0) return &kSettingsFields[i];
    return nullptr;
}

}  // namespace pkg

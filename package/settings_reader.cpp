#include "package/settings_reader.h"

#include <cstring>

#include "base/memory.h"
#include "package/blowfish.h"
#include "package/checksum.h"
#include "package/inflate.h"
#include "package/mask.h"
#include "package/settings_fields.h"

namespace pkg {

namespace {

using S = PackageSettings;

// Where one value goes. Exactly one pointer is set.
struct ValueRef {
    // Takes U8, U16 and U32 alike; the narrower kinds are widened, so the member's type does not
    // show the stored size.
    uint32_t* number = nullptr;
    uint64_t* number64 = nullptr;
    double* real = nullptr;
    // Serves both text encodings as well as the blobs and raw bytes.
    String* text = nullptr;
    PackageDateTime* time = nullptr;
};

// Reads one value of an encoding. A failed read leaves the destination empty.
void ReadValue(StreamReader& in, FieldKind kind, uint32_t size, const ValueRef& to) {
    // The result of each read is dropped, so running out of data is not reported here; it shows
    // through later checks such as that of the end mark. Only Bytes uses size. Lists, tables and
    // the end mark have composite readers, and one that arrives here is a table mistake and stops
    // the program.
    switch (kind) {
        case FieldKind::U8: in.ReadU8(*to.number); break;
        case FieldKind::U16: in.ReadU16(*to.number); break;
        case FieldKind::U32: in.ReadU32(*to.number); break;
        case FieldKind::U64: in.ReadU64(*to.number64); break;
        case FieldKind::F64: in.ReadF64(*to.real); break;
        case FieldKind::ZString: in.ReadZString(*to.text); break;
        case FieldKind::WZString: in.ReadWZString(*to.text); break;
        case FieldKind::Blob8: in.ReadBlob8(*to.text); break;
        case FieldKind::Blob16: in.ReadBlob16(*to.text); break;
        case FieldKind::Blob32: in.ReadBlob32(*to.text); break;
        case FieldKind::Bytes: in.ReadBytes(*to.text, size); break;
        case FieldKind::DateTime: in.ReadDateTime(*to.time); break;
        default: KH_INTERNAL_FATAL();
    }
}

// --- List elements ----------------------------------------------------------

template <class T>
struct MemberBinding {
    // The constructors are implicit so that the tables below can list plain member pointers; the
    // member's type then picks the slot. Numbers in list elements must therefore be uint32_t, even
    // those stored as one byte.
    constexpr MemberBinding(uint32_t T::*n) : number(n) {}
    constexpr MemberBinding(String T::*t) : text(t) {}
    uint32_t T::*number = nullptr;
    String T::*text = nullptr;
};

// Entry m here receives member m of kDeletionMembers. Names are not compared for list elements,
// only the count, so a mismatch in order goes unnoticed if the types fit, and otherwise makes
// ReadValue use a null pointer. The same holds for the four tables that follow.
const MemberBinding<FileDeletion> kDeletionBinding[] = {
    &FileDeletion::pattern, &FileDeletion::dateCondition, &FileDeletion::date, &FileDeletion::flags};
const MemberBinding<FileAssociation> kAssociationBinding[] = {
    &FileAssociation::kind, &FileAssociation::extension, &FileAssociation::className,
    &FileAssociation::description, &FileAssociation::verb, &FileAssociation::verbLabel,
    &FileAssociation::command, &FileAssociation::language, &FileAssociation::icon};
const MemberBinding<ShortcutRequest> kShortcutBinding[] = {
    &ShortcutRequest::target,    &ShortcutRequest::name,      &ShortcutRequest::icon,
    &ShortcutRequest::arguments, &ShortcutRequest::workingFolder, &ShortcutRequest::desktop,
    &ShortcutRequest::startMenu, &ShortcutRequest::startup,   &ShortcutRequest::otherFolder,
    &ShortcutRequest::showMode,  &ShortcutRequest::permanent};
const MemberBinding<UninstallValue> kUninstallValueBinding[] = {
    &UninstallValue::name, &UninstallValue::kind, &UninstallValue::text};
const MemberBinding<AppClosingRule> kClosingRuleBinding[] = {
    &AppClosingRule::classPattern, &AppClosingRule::titlePattern, &AppClosingRule::application,
    &AppClosingRule::kind, &AppClosingRule::passMask};

// Testing a member pointer is sound even for the first member of T, because a null member pointer
// differs from one to offset 0.
template <class T>
ValueRef RefOf(T& element, const MemberBinding<T>& binding) {
    ValueRef ref;
    if (binding.number) ref.number = &(element.*binding.number);
    if (binding.text) ref.text = &(element.*binding.text);
    return ref;
}

// The start index lets ReadSentinelList pass 1 once it has read the first member for its end test.
// The size given is 0, as no element layout uses Bytes.
template <class T>
void ReadMembers(StreamReader& in, const SettingsField& row, size_t first, const MemberBinding<T>* binding,
                 T& element) {
    for (size_t m = first; m < row.memberCount; ++m) ReadValue(in, row.members[m].kind, 0, RefOf(element, binding[m]));
}

// Lists are sized once: a vector of values grows by exact reallocation.
template <class T, size_t N>
int ReadCountedList(StreamReader& in, const SettingsField& row, Vector<T>& out, const MemberBinding<T> (&binding)[N]) {
    static_assert(N > 0, "an element has members");
    // ReadMembers runs to memberCount, so a layout longer than the binding would index past its
    // end.
    if (row.memberCount != N) KH_INTERNAL_FATAL();
    uint32_t count = 0;
    in.ReadU32(count);
    // The bound is tested before the vector is sized: 1000 entries pass, while 1001 return the
    // row's code with out unchanged.
    if (count > row.limit) return row.code;
    out.SetCount(int(count));
    for (uint32_t i = 0; i < count; ++i) ReadMembers(in, row, 0, binding, out[int(i)]);
    return 0;
}

// Entries until the first member equals the sentinel; the end entry has no
// other members. Counted on a copy of the reader first, then read in place.
template <class T, size_t N>
int ReadSentinelList(StreamReader& in, const SettingsField& row, Vector<T>& out,
                     const MemberBinding<T> (&binding)[N]) {
    // The end test compares the first member as text, so a layout that starts with a number cannot
    // be used here.
    if (row.memberCount != N || !binding[0].text) KH_INTERNAL_FATAL();
    // The probe moves on its own position, so in still stands at the first entry when the count is
    // known.
    StreamReader probe = in;
    uint32_t count = 0;
    // For two entries and the end text, the loop reads entry 0, then entry 1, and meets the
    // sentinel with count at 2, which is the size set below.
    for (T scratch;; ++count) {
        ReadValue(probe, row.members[0].kind, 0, RefOf(scratch, binding[0]));
        if ((scratch.*binding[0].text).Equals(row.sentinel)) break;
        // Tested after the sentinel, so exactly 1000 entries followed by the end text pass, and a
        // further entry is refused. It also bounds the loop when no sentinel ever comes.
        if (count == row.limit) return row.code;
        ReadMembers(probe, row, 1, binding, scratch);
    }
    out.SetCount(int(count));
    for (uint32_t i = 0; i < count; ++i) ReadMembers(in, row, 0, binding, out[int(i)]);
    // The second pass stops in front of the end text. Reading it here puts the next field at its
    // right start.
    String sentinel;
    in.ReadZString(sentinel);
    return 0;
}

// These small wrappers give the list templates the common CompositeReader signature, choosing the
// destination vector and its binding; the element type and member count are deduced from them.
int ReadDeletions(StreamReader& in, const SettingsField& row, S& s) {
    return ReadSentinelList(in, row, s.deletions, kDeletionBinding);
}
int ReadAssociations(StreamReader& in, const SettingsField& row, S& s) {
    return ReadCountedList(in, row, s.associations, kAssociationBinding);
}
int ReadShortcuts(StreamReader& in, const SettingsField& row, S& s) {
    return ReadCountedList(in, row, s.shortcuts, kShortcutBinding);
}
int ReadUninstallValues(StreamReader& in, const SettingsField& row, S& s) {
    return ReadCountedList(in, row, s.uninstallValues, kUninstallValueBinding);
}
int ReadClosingRules(StreamReader& in, const SettingsField& row, S& s) {
    return ReadSentinelList(in, row, s.closingRules, kClosingRuleBinding);
}

// Relies on fields 76 and 77 having passed their range checks. The size test counts two bytes for
// each terminator: 2 languages and 3 strings need at least (3 + 1) * 2 * 2 = 16 bytes for names
// and texts together.
int ReadLanguageNames(StreamReader& in, const SettingsField&, S& s) {
    // Every name and text takes at least its terminator: a block too short
    // for them cannot hold the end mark either, and the table is not sized.
    if ((uint64_t(s.stringCount) + 1) * s.languageCount * 2 > in.Remaining()) return kCorruptEndMark;
    // Both the names and the texts of the next field are stored into the table sized here, so
    // field 78 has to be read before field 79.
    s.strings.Reset(int(s.languageCount), int(s.stringCount));
    for (uint32_t i = 0; i < s.languageCount; ++i) {
        String name;
        in.ReadWZString(name);
        s.strings.SetLanguageName(int(i), static_cast<String&&>(name));
    }
    // Asked for only after every name is set. FinishField uses this index at field 80 to pick the
    // default title.
    s.languageIndex = s.strings.EnglishIndex();
    return 0;
}

// Strings form the outer loop: with 2 languages the block holds string 0 in languages 0 and 1,
// then string 1 in languages 0 and 1. Swapping the loops would read the same bytes into the wrong
// cells.
int ReadStringTable(StreamReader& in, const SettingsField&, S& s) {
    for (uint32_t n = 0; n < s.stringCount; ++n) {
        for (uint32_t l = 0; l < s.languageCount; ++l) {
            String text;
            in.ReadWZString(text);
            s.strings.SetText(int(n), int(l), static_cast<String&&>(text));
        }
    }
    return 0;
}

// Entries are bare blobs without members, so no binding is needed. The limit comes from the row:
// 20 texts are accepted and 21 return its code before any is read.
int ReadLicenceLike(StreamReader& in, const SettingsField& row, Vector<String>& out) {
    uint32_t count = 0;
    in.ReadU32(count);
    if (count > row.limit) return row.code;
    for (uint32_t i = 0; i < count; ++i) in.ReadBlob32(out.AddNew());
    return 0;
}
int ReadLicences(StreamReader& in, const SettingsField& row, S& s) { return ReadLicenceLike(in, row, s.licenceTexts); }
int ReadReadmes(StreamReader& in, const SettingsField& row, S& s) { return ReadLicenceLike(in, row, s.readmeTexts); }

// A failed read and a wrong value give the same code. As the last row, this also catches a block
// whose earlier fields were read out of step.
int ReadEndMark(StreamReader& in, const SettingsField& row, S&) {
    uint32_t mark = 0;
    return in.ReadU32(mark) && mark == kSettingsEndMark ? 0 : row.code;
}

// --- Settings rows -----------------------------------------------------------

typedef int (*CompositeReader)(StreamReader& in, const SettingsField& row, S& settings);

// Where each row of kSettingsFields goes, in the same order and with the same
// names (checked while reading).
struct Binding {
    // The type of the second argument picks the slot, so each entry of kBindings has one
    // destination: a settings member or a reader function.
    constexpr Binding(const char* n, uint32_t S::*m) : name(n), number(m) {}
    constexpr Binding(const char* n, uint64_t S::*m) : name(n), number64(m) {}
    constexpr Binding(const char* n, double S::*m) : name(n), real(m) {}
    constexpr Binding(const char* n, String S::*m) : name(n), text(m) {}
    constexpr Binding(const char* n, PackageDateTime S::*m) : name(n), time(m) {}
    constexpr Binding(const char* n, CompositeReader r) : name(n), composite(r) {}
    const char* name;
    uint32_t S::*number = nullptr;
    uint64_t S::*number64 = nullptr;
    double S::*real = nullptr;
    String S::*text = nullptr;
    PackageDateTime S::*time = nullptr;
    // When set, the function reads the whole row and makes its own checks; the range test in
    // ReadSettings is skipped.
    CompositeReader composite = nullptr;
};

// A new row goes at the same position in both tables. The name is compared for every row, but the
// kind is not compared with the member type, so a U64 or F64 row needs a member of that type here.
const Binding kBindings[] = {
    {"product_flags", &S::productFlags},
    {"automatic_override", &S::automaticOverride},
    {"taskbar_text", &S::taskbarText},
    {"display_title", &S::displayTitle},
    {"title_size", &S::titleSize},
    {"dialog_position", &S::dialogPosition},
    {"min_step_time", &S::minStepTime},
    {"shortcut_mode", &S::shortcutMode},
    {"uninstaller_time", &S::uninstallerTime},
    {"publisher", &S::publisher},
    {"product_name", &S::productName},
    {"description", &S::description},
    {"bitness", &S::bitness},
    {"shared_location", &S::sharedLocation},
    {"shared_folder", &S::sharedFolder},
    {"removable_shared_folder", &S::removableSharedFolder},
    {"start_menu_folder", &S::startMenuFolder},
    {"product_version", &S::productVersion},
    {"default_directory", &S::defaultDirectory},
    {"product_registry_key", &S::productRegistryKey},
    {"registry2_text", &S::registry2Text},
    {"bitmap_size", &S::bitmapSize},
    {"stretch_mode", &S::stretchMode},
    {"greeting_link", &S::greetingLink},
    {"licence_texts", ReadLicences},
    {"readme_texts", ReadReadmes},
    {"uninstall_subfolder", &S::uninstallSubfolder},
    {"uninstaller_file_name", &S::uninstallerFileName},
    {"uninstall_key_name", &S::uninstallKeyName},
    {"directory_registry_value", &S::directoryRegistryValue},
    {"caption", &S::caption},
    {"side_picture_frame", &S::sidePictureFrame},
    {"title_colour", &S::titleColour},
    {"title_shadow", &S::titleShadow},
    {"title_position", &S::titlePosition},
    {"title_font", &S::titleFont},
    {"top_colour", &S::topColour},
    {"bottom_colour", &S::bottomColour},
    {"background_picture", &S::backgroundPicture},
    {"bitmap_tpi", &S::bitmapTpi},
    {"copyright_position", &S::copyrightPosition},
    {"copyright_colour", &S::copyrightColour},
    {"copyright_size", &S::copyrightSize},
    {"copyright_text", &S::copyrightText},
    {"copyright_font", &S::copyrightFont},
    {"master_product_key", &S::masterProductKey},
    {"master_product_name", &S::masterProductName},
    {"desktop_folder", &S::desktopFolder},
    {"desktop_icon", &S::desktopIcon},
    {"pre_install_batch", &S::preInstallBatch},
    {"post_install_batch", &S::postInstallBatch},
    {"install_exit_batch", &S::installExitBatch},
    {"uninstall_batch1", &S::uninstallBatch1},
    {"uninstall_batch2", &S::uninstallBatch2},
    {"upgrade_batch", &S::upgradeBatch},
    {"reinstall_batch", &S::reinstallBatch},
    {"reserved", &S::reserved},
    {"excluded_systems", &S::excludedSystems},
    {"data_from_file", &S::dataFromFile},
    {"finish_program", &S::finishProgram},
    {"finish_command", &S::finishCommand},
    {"finish_document", &S::finishDocument},
    {"notify_install", &S::notifyInstall},
    {"notify_upgrade", &S::notifyUpgrade},
    {"notify_downgrade", &S::notifyDowngrade},
    {"notify_reinstall", &S::notifyReinstall},
    {"notify_uninstall", &S::notifyUninstall},
    {"upgrade_minimum", &S::upgradeMinimum},
    {"no_downgrade_below", &S::noDowngradeBelow},
    {"password", &S::password},
    {"must_uninstall_below", &S::mustUninstallBelow},
    {"firewall_ports", &S::firewallPorts},
    {"extra_space", &S::extraSpace},
    {"greeting_layout", &S::greetingLayout},
    {"language_layout", &S::languageLayout},
    {"licence_layout", &S::licenceLayout},
    {"readme_layout", &S::readmeLayout},
    {"directory_layout", &S::directoryLayout},
    {"start_menu_layout", &S::startMenuLayout},
    {"progress_layout", &S::progressLayout},
    {"summary_layout", &S::summaryLayout},
    {"uninstaller_icon", &S::uninstallerIcon},
    {"deletions", ReadDeletions},
    {"associations", ReadAssociations},
    {"shortcuts", ReadShortcuts},
    {"root_shortcut_command", &S::rootShortcutCommand},
    {"root_shortcut_name", &S::rootShortcutName},
    {"pin_command", &S::pinCommand},
    {"pin_name", &S::pinName},
    {"uninstall_values", ReadUninstallValues},
    {"product_icon", &S::productIcon},
    {"closing_rules", ReadClosingRules},
    {"language_count", &S::languageCount},
    {"string_count", &S::stringCount},
    {"language_names", ReadLanguageNames},
    {"strings", ReadStringTable},
    {"end_mark", ReadEndMark},
};

// For single-valued rows only; a composite entry would give a reference with no pointer set.
ValueRef RefOf(S& settings, const Binding& b) {
    ValueRef ref;
    if (b.number) ref.number = &(settings.*b.number);
    if (b.number64) ref.number64 = &(settings.*b.number64);
    if (b.real) ref.real = &(settings.*b.real);
    if (b.text) ref.text = &(settings.*b.text);
    if (b.time) ref.time = &(settings.*b.time);
    return ref;
}

bool IsNonZero(const S& settings, const Binding& lead) {
    if (lead.number) return settings.*lead.number != 0;
    if (lead.text) return !(settings.*lead.text).IsEmpty();
    return false;
}

// The product and description placeholders from the package's own texts.
void SetTextPlaceholders(S& s) {
    String wide;
    s.productName.ToWide(wide);
    s.strings.SetProduct(wide, s.productName);
}

// An empty description falls back to the product name, which is already there because field 11
// precedes field 12. The conversion names code page 1252, Windows Western, whereas the one for the
// product name passes no code page.
void SetDescriptionPlaceholder(S& s) {
    String wide;
    const String& narrow = s.description.IsEmpty() ? s.productName : s.description;
    narrow.ToWide(wide, 1252);
    s.strings.SetDescription(wide, narrow);
}

// The checks and derived values that belong to the end of a field.
int FinishField(int number, const uint8_t* block, size_t length, uint32_t key, S& s, SettingsObserver* observer) {
    switch (number) {
        case 11: SetTextPlaceholders(s); break;
        case 12: SetDescriptionPlaceholder(s); break;
        // The caption was read at field 31 but waits until here, when the strings, the language
        // index and the product and description placeholders are all set.
        case 80:
            s.strings.ReplacePlaceholders(s.caption);
            s.defaultTitle = s.strings.Get(kStringDefaultTitle, s.languageIndex);
            break;
        default: break;
    }
    // Comes after the derived values, so an observer of field 11 already finds the product
    // placeholders in place.
    if (observer) observer->AfterField(number, s);
    // The checksum covers the whole block, not just the six fields read so far. It is compared
    // after the observer's call for field 6, so an observer must not take it as confirmed until
    // field 7.
    if (number == 6 && PackageChecksum(block, length) != key) return kCorruptSettingsChecksum;
    return 0;
}

}  // namespace

int DecodeSettingsBlock(const uint8_t* stored, const PackageHeader& header, String& inflated) {
    inflated.Free();
    String copy;
    copy.AssignBytes(stored, int(header.settingsSize));
    uint8_t* bytes = reinterpret_cast<uint8_t*>(copy.Data());
    size_t length = header.settingsSize;
    if (header.Enciphered()) {
        Blowfish cipher(header.cipherKey, kCipherKeySize);
        long long plain = DecipherBuffer(cipher, bytes, length);
        length = plain < 0 ? 0 : size_t(plain);
    } else {
        ApplyMask(bytes, length, header.settingsKey);
    }
    if (!Inflate(bytes, length, inflated, kMaxInflatedSettings)) return kCorruptSettingsInflate;
    return 0;
}

// Texts and times are returned as pointers into settings and are valid only as long as it lives
// and is not changed. A row whose gate kept it out of the block still gives true, with whatever
// its member holds.
bool GetSettingValue(const PackageSettings& settings, const char* name, SettingValue& value) {
    value = SettingValue();
    for (const Binding& b : kBindings) {
        if (std::strcmp(b.name, name) != 0) continue;
        if (b.number) value.number = settings.*b.number;
        else if (b.number64) value.number = settings.*b.number64;
        else if (b.real) value.real = settings.*b.real;
        else if (b.text) value.text = &(settings.*b.text);
        else if (b.time) value.time = &(settings.*b.time);
        else return false;
        return true;
    }
    return false;
}

int ReadSettings(const uint8_t* block, size_t length, uint32_t key, PackageSettings& settings,
                 SettingsObserver* observer) {
    // The walk below indexes both tables with the same i, so equal lengths are required before it
    // starts.
    if (kSettingsFieldRows != sizeof kBindings / sizeof kBindings[0]) KH_INTERNAL_FATAL();
    StreamReader in(block, length);
    size_t lead = 0;  // the first row of the current field
    for (size_t i = 0; i < kSettingsFieldRows; ++i) {
        const SettingsField& row = kSettingsFields[i];
        const Binding& binding = kBindings[i];
        // Catches a row inserted or moved in one table only, before its value can land in the
        // wrong member.
        if (std::strcmp(row.name, binding.name) != 0) KH_INTERNAL_FATAL();
        if (i == 0 || row.number != kSettingsFields[i - 1].number) lead = i;

        // An absent row takes no bytes from the block, so a wrong decision here would shift every
        // later field.
        bool present = row.gate == FieldGate::Always ||
                       (row.gate == FieldGate::ProductFlag && settings.HasFlag(row.flag)) ||
                       (row.gate == FieldGate::LeadNonZero && IsNonZero(settings, kBindings[lead]));
        if (present) {
            if (binding.composite) {
                if (int code = binding.composite(in, row, settings)) return code;
            } else {
                ValueRef ref = RefOf(settings, binding);
                // The limit is passed as the size, which matters only for Bytes; for ranged
                // numbers it is the upper bound tested next.
                ReadValue(in, row.kind, row.limit, ref);
                // Rows with code 0 are not checked, since their limit of 0 is no real bound. A
                // language_count of 0 fails against its minimum of 1, which also stops a count
                // left at zero.
                if (row.code && ref.number && (*ref.number < row.minimum || *ref.number > row.limit)) return row.code;
            }
        }
        // The first test keeps the look ahead from reading past the last row.
        bool lastOfField = i + 1 == kSettingsFieldRows || kSettingsFields[i + 1].number != row.number;
        if (lastOfField) {
            // Kept outside the presence test, so a field whose last row is gated off still gets
            // its end step.
            if (int code = FinishField(row.number, block, length, key, settings, observer)) return code;
        }
    }
    return 0;
}

}  // namespace pkg

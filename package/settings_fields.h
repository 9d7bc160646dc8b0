#pragma once

// The settings block is a fixed sequence of 80 fields without keys. This table
// is that sequence: the reader walks it to read, the builder walks it to write,
// so the two cannot disagree on order or encoding.
//
// One row per value. A field made of several values (the copyright line, the
// master product, the page layouts, the root shortcut) has one row per value,
// all with the field's number; the gate of a row says when it is present.

#include <cstddef>
#include <cstdint>

namespace pkg {

enum class FieldKind : uint8_t {
    U8,
    U16,
    U32,
    U64,       // two u32: low half first
    F64,       // raw IEEE double
    ZString,   // 8-bit bytes up to a 0x00
    WZString,  // UTF-16LE units up to a 0x0000
    Blob8,     // length u8 + bytes
    Blob16,    // length u16 + bytes
    Blob32,    // length u32 + bytes
    Bytes,     // exactly `limit` bytes
    DateTime,  // six i32: year, month, day, hour, minute, second
    BlobList,      // u32 n (<= limit, else code), then n x blob32
    CountedList,   // u32 n (<= limit, else code), then n x element
    SentinelList,  // elements until the first member equals `sentinel` (whose
                   // other members are absent); at most `limit` entries, else code
    LanguageNames, // language-count x wzstring
    StringTable,   // string-count x language-count x wzstring, string-major
    EndMark,       // u32 kSettingsEndMark, else code
};

enum class FieldGate : uint8_t {
    Always,
    ProductFlag,  // present only when ProductFlags has `flag` set
    LeadNonZero,  // present only when the field's first row read a non-zero
                  // number or a non-empty blob
};

struct ElementMember {
    FieldKind kind;
    const char* name;
};

struct SettingsField {
    uint8_t number;        // 1..80
    FieldKind kind;
    const char* name;      // the key builders and tools use
    uint32_t minimum;      // numbers: smallest valid value (checked with maximum)
    uint32_t limit;        // numbers: largest valid value; lists: most entries; Bytes: size
    uint8_t code;          // corrupt-package code when a check fails; 0 for none
    FieldGate gate;
    uint64_t flag;         // for FieldGate::ProductFlag
    const ElementMember* members;  // lists: the element's values in order
    uint8_t memberCount;
    const char* sentinel;  // SentinelList: the first member's end text
};

extern const SettingsField kSettingsFields[];
extern const size_t kSettingsFieldRows;

// Element layouts of the list fields.
extern const ElementMember kDeletionMembers[4];     // field 69
extern const ElementMember kAssociationMembers[9];  // field 70
extern const ElementMember kShortcutMembers[11];    // field 71
extern const ElementMember kUninstallValueMembers[3];  // field 73
extern const ElementMember kClosingRuleMembers[5];  // field 75

constexpr int kSettingsFieldCount = 80;
constexpr char kDeletionSentinel[] = "~~THE END~~";
constexpr char kClosingRuleSentinel[] = "~~THE~END~~";
constexpr uint32_t kMaxListEntries = 1000;

// The row of that name, or nullptr.
const SettingsField* FindSettingsField(const char* name);

}  // namespace pkg

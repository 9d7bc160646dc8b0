#include "shell/registry_entries.h"

#include "base/error_text.h"
#include "base/registry.h"
#include "package/session_folder_variables.h"
#include "package/session_values.h"
#include "records/install_log.h"
#include "records/uninstall_data.h"
#include "shell/created_keys.h"
#include "shell/registry_entry_records.h"

namespace {

constexpr int kCp1252 = 1252;
constexpr int kUtf8 = 65001;
// The climb in RemoveProductRegistryKeys counts from 1 and stays below this, so at most 19 parents
// are tried.
constexpr int kMaxParentLevels = 20;
// "Software\" has 9 characters, so the shortest path below it has 10; "Software" alone has 8 and
// ends the climb.
constexpr int kShortestUserKeyPath = 10;  // keeps "Software" itself
// Two characters in the record text, a backslash and a zero, not a NUL; RegistryValueData steps
// over them with end + 2.
const char kMultiStringSeparator[] = "\\0";

// The values are the positions of the comma-separated fields, so their order must match the record
// format; kValueFields comes out as 6, the count that marks a value record.
enum ValueField { kKeyField, kNameField, kTypeField, kDataField, kSkipField, kRemoveField, kValueFields };

String Cp1252ToWide(const String& text) {
    String wide;
    text.ToWide(wide, kCp1252);
    return wide;
}

// Expanded in UTF-16: the narrow form of a path outside ASCII is "|" and
// UTF-8, which would not survive the code-page conversion.
String ExpandedToWide(const String& text) {
    String wide = Cp1252ToWide(text);
    SessionFolderVariables().ExpandW(wide);
    return wide;
}

// INT64_MIN is turned into 0, so that one number can never come out of here as data.
int64_t DecimalOf(const String& text) {
    int pos = 0;
    String trimmed = text;
    trimmed.Trim();
    int64_t value = trimmed.ParseInt64(pos);
    return value == INT64_MIN ? 0 : value;
}

// Lowest byte first: 258 in 4 bytes is 02 01 00 00. Higher bits are dropped, so -1 as a REG_DWORD
// becomes FF FF FF FF.
void AppendLittleEndian(String& bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.AppendChar((char)((value >> (8 * i)) & 0xFF));
}

// The UTF-16 buffer is copied byte for byte. The terminator's length is given explicitly because
// the literal would count as empty if it were measured.
void AppendWideWithNul(String& bytes, const String& wide) {
    bytes.Append(wide.CStr(), wide.Len());
    bytes.Append("\0\0", 2);
}

// ANSI, as the uninstall key's "ProductRegistry" keeps it for the uninstaller.
String ProductKeyPath() {
    // The result names no root, so the same path serves HKLM and each user's hive.
    String wide;
    Settings().productRegistryKey.ToWide(wide);
    wide.PrependW(L"Software\\");
    return wide;
}

// Installation and removal have to pass the same view, or on 64-bit Windows the removal would look
// for the keys in the other one.
unsigned View() { return ProductRegistryView(); }

void WriteProductKey() {
    if (Settings().productRegistryKey.IsEmpty()) return;
    String sub = ProductKeyPath(), machine(L"\\HKLM\\");
    CreateKeyForAllUsersNotingCreated(sub, View());
    machine.AppendW(sub.WStr());
    RegistryKey key;
    if (OpenPathNotingCreated(key, machine, kRegDefaultSecurity | View(), kRegAccessWritePath)) return;
    DWORD error = GetLastError();
    if (error == 0) return;
    String text = ErrorTextA(error);
    FailureSummary().AppendFormat("Error creating registry keys at \\Software\\%s\r\nCode %d: %s\r\n\r\n",
                                  Settings().productRegistryKey.CStr(), (int)error, text.CStr());
}

void CreateKeyRecord(const String& field) {
    String path = field, wide, sub;
    path.Trim();
    if (path.IsEmpty()) return;
    if (EveryUserPath(path, wide, sub)) {
        CreateKeyForAllUsersNotingCreated(sub, View());
        return;
    }
    RegistryKey key;
    OpenPathNotingCreated(key, wide, View(), kRegAccessWritePath);
}

// An entry for the uninstaller alone: the product writes the value itself
// later, so a key missing now will be the product's.
void NoteUninstallOnlyRecord(const Vector<String>& f) {
    String wide, sub;
    if (EveryUserPath(f[kKeyField], wide, sub)) NoteMissingKeyForAllUsers(sub, View());
    else NoteMissingKey(wide, View());
}

void WriteValueRecord(const Vector<String>& f) {
    if (f[kSkipField].Equals("1")) {
        if (f[kRemoveField].Equals("1")) NoteUninstallOnlyRecord(f);
        return;
    }
    String bytes, wide, sub, name;
    int type = (int)DecimalOf(f[kTypeField]);
    RegistryValueData(type, f[kDataField], bytes);
    f[kNameField].ToWide(name, kUtf8);
    if (EveryUserPath(f[kKeyField], wide, sub)) {
        CreateKeyForAllUsersNotingCreated(sub, View());
        RegistryKey::WriteValueForAllUsers(sub.WStr(), name.WStr(), (DWORD)type, bytes.CStr(), bytes.Len(), View());
        return;
    }
    RegistryKey key;
    if (!OpenPathNotingCreated(key, wide, View(), kRegAccessWritePath)) {
        FailureSummary().AppendList("Failed to create registry key: ", f[kKeyField].CStr(), "\r\n", nullptr);
        return;
    }
    if (key.WriteValue(name.WStr(), (DWORD)type, bytes.CStr(), bytes.Len())) return;
    String text = ErrorTextA(GetLastError());
    FailureSummary().AppendList("Failed to create registry value \"", f[kNameField].CStr(), "\": ", text.CStr(),
                                "\r\n", nullptr);
}

// Deletes path's key (every user's when everyUser) when it holds nothing
// and the installation created it.
void DeleteKeyIfEmpty(const String& widePath, bool everyUser) {
    if (everyUser) DeleteCreatedKeyIfEmptyForAllUsers(widePath, View());
    else DeleteCreatedKeyIfEmpty(widePath, View());
}

// The value, and with it the key when nothing else is left in it and the
// installation created it: a value record creates its key when missing, and
// an empty key left behind is a leftover like any other.
void RemoveValueRecord(const Vector<String>& f) {
    if (!f[kRemoveField].Equals("1")) return;
    String wide, sub, name;
    f[kNameField].ToWide(name, kUtf8);
    if (EveryUserPath(f[kKeyField], wide, sub)) {
        DeleteValueForAllUsersKeepingTheirKeys(sub, name, View());
        return;
    }
    RegistryKey key;
    if (!key.OpenPath(wide.WStr(), kRegOpenOnly | View(), kRegAccessChange)) return;
    key.DeleteValue(name.WStr());
    key.CloseAll();
    DeleteKeyIfEmpty(wide, false);
}

void RemoveKeyRecord(const String& field) {
    String path = field;
    path.Trim();
    // A root or a key right under it (\HKLM\Software) is never removed.
    int backslashes = 0;
    for (int i = 0; i < path.Len(); ++i) backslashes += path.At(i) == '\\';
    // "\HKLM\Software\Acme" has three backslashes and is tried; "\HKLM\Software" has two and
    // stays.
    if (backslashes <= 2) return;
    String wide, sub;
    if (EveryUserPath(path, wide, sub)) DeleteKeyIfEmpty(sub, true);
    else DeleteKeyIfEmpty(wide, false);
}

// Cuts the last component off path; false when none is left.
bool CutLastComponent(String& path) {
    // "Software\Acme\Tool" becomes "Software\Acme", then "Software", and the next call returns
    // false with path unchanged.
    int slash = path.FindLastCharW('\\');
    if (slash <= 0) return false;
    path.SetLenW(slash);
    return true;
}

}  // namespace

void RegistryValueData(int type, const String& text, String& bytes) {
    bytes.Clear();
    switch (type) {
        case REG_SZ: AppendWideWithNul(bytes, ExpandedToWide(text)); break;
        case REG_EXPAND_SZ: AppendWideWithNul(bytes, Cp1252ToWide(text)); break;
        case REG_BINARY: {
            bytes = text;
            // Text that is not hex is loaded afresh, because the decoding works on bytes itself,
            // and is stored as its characters without the spaces: "xy z" gives the three bytes of
            // "xyz".
            if (bytes.DecodeHex(" ") < 0) {
                bytes = text;
                bytes.RemoveChars(" ");
            }
            break;
        }
        case REG_DWORD: AppendLittleEndian(bytes, (uint64_t)DecimalOf(text), 4); break;
        case REG_QWORD: AppendLittleEndian(bytes, (uint64_t)DecimalOf(text), 8); break;
        case REG_MULTI_SZ: {
            // With "a\0b", 4 characters long, the separator is found at 1 and start moves to 3; no
            // other follows, so "b" is taken up to 4 and start becomes 6, which ends the loop.
            // Empty items are dropped because an empty string would end the list early for its
            // readers.
            for (int start = 0; start <= text.Len();) {
                int end = text.Find(kMultiStringSeparator, start);
                if (end < 0) end = text.Len();
                String item = text.Substr(start, end - start);
                if (!item.IsEmpty()) AppendWideWithNul(bytes, ExpandedToWide(item));
                start = end + 2;
            }
            // The list's own terminator, after the one of the last item; an empty text yields just
            // these two bytes.
            bytes.Append("\0\0", 2);
            break;
        }
        default: break;
    }
}

void WriteRegistryEntries() {
    WriteProductKey();
    Vector<RegistryEntryRecord> records = ReadRegistryEntryRecords(Settings().registry2Text);
    for (int i = 0; i < records.Count(); ++i) {
        const Vector<String>& f = records[i].fields;
        if (f.Count() == 1) CreateKeyRecord(f[0]);
        else if (f.Count() == kValueFields) WriteValueRecord(f);
        else FailureSummary().AppendList("Illegal registry entry: ", records[i].line.CStr(), "\r\n", nullptr);
    }
}

void RemoveProductRegistryKeys(RegistryKey& uninstallKey) {
    String name = uninstallKey.ReadString(L"ProductRegistry");
    if (name.IsEmpty()) return;
    String machine = name;
    machine.PrependW(L"Software\\");
    if (UninstallDataRecords().createdRecorded) {
        DeleteCreatedProductKey(machine, View(), kMaxParentLevels);
        uninstallKey.DeleteValue(L"ProductRegistry");
        return;
    }
    String everyUser = machine;
    RegistryKey hklm;
    if (hklm.Open(HKEY_LOCAL_MACHINE, L"", kRegOpenOnly | View(), kRegAccessChange)) {
        bool deleted = hklm.DeleteKey(machine.WStr(), View()) == kRegDeleted;
        for (int i = 1; deleted && i < kMaxParentLevels && CutLastComponent(machine); ++i)
            deleted = hklm.DeleteKey(machine.WStr(), kRegOnlyIfEmpty | View()) == kRegDeleted;
    }
    RegistryKey::DeleteKeyForAllUsers(everyUser.WStr(), View());
    while (CutLastComponent(everyUser) && everyUser.WLen() >= kShortestUserKeyPath)
        RegistryKey::DeleteKeyForAllUsers(everyUser.WStr(), kRegOnlyIfEmpty | View());
    uninstallKey.DeleteValue(L"ProductRegistry");
}

// Values first, then keys from the last record to the first: a key record
// usually precedes the values that fill it, and deeper keys follow their
// parents, so this order empties each key before it is tried.
void RemoveRegistryEntries() {
    Vector<RegistryEntryRecord> records = ReadRegistryEntryRecords(Settings().registry2Text);
    for (int i = 0; i < records.Count(); ++i)
        if (records[i].fields.Count() == kValueFields) RemoveValueRecord(records[i].fields);
    for (int i = records.Count() - 1; i >= 0; --i)
        if (records[i].fields.Count() == 1) RemoveKeyRecord(records[i].fields[0]);
}

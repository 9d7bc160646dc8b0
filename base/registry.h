#pragma once

// The registry as one cursor object: opening a sub-key moves the cursor down
// and remembers where it was, closing moves it back up. Every call reaches the
// system through the wide functions; narrow names and texts are converted
// with the ANSI code page. Failures leave the system error as the last error.

#include <windows.h>

#include "base/fr_core.h"

// Key options: one word, passed alike to open, query, write and delete.
constexpr unsigned kRegNoPush = 0x1;            // open without remembering the previous key
constexpr unsigned kRegRequired = 0x2;          // a missing key or value is fatal
constexpr unsigned kRegExistenceTest = 0x4;     // KeyExists: open for reading only
constexpr unsigned kRegEmptyDeletes = 0x8;      // writing "" (or 0) deletes the value
constexpr unsigned kRegShowError = 0x10;        // "Registry Error" message box on failure
constexpr unsigned kRegOnlyIfEmpty = 0x20;      // DeleteKey: no recursion, refuse a non-empty key
constexpr unsigned kRegOpenOnly = 0x40;         // never create
constexpr unsigned kRegStringAsBinary = 0x80;   // write strings as REG_BINARY
constexpr unsigned kReg64 = 0x100;              // 64-bit view (KEY_WOW64_64KEY)
constexpr unsigned kRegExpandSz = 0x100;        // writing: strings as REG_EXPAND_SZ
constexpr unsigned kReg32 = 0x200;              // 32-bit view (KEY_WOW64_32KEY)
constexpr unsigned kRegStripQuotes = 0x200;     // ReadMultiString: strip surrounding quotes
constexpr unsigned kRegQuoteItems = 0x400;      // WriteMultiString: wrap items in quotes
constexpr unsigned kRegDefaultSecurity = 0x800; // create keys without our security descriptor
constexpr unsigned kRegNarrowName = 0x1000;     // narrow value name, converted for the W call
constexpr unsigned kRegKeepNul = 0x2000;        // keep the terminating NUL of strings read
constexpr unsigned kRegDeleteEmptiedKey = 0x4000;  // every-user delete: drop the emptied key

// Access masks.
constexpr REGSAM kRegAccessRead = 0x20009;       // READ_CONTROL, query, enumerate
constexpr REGSAM kRegAccessChange = 0x3000F;     // + DELETE, set, create sub-key
constexpr REGSAM kRegAccessWritePath = 0x2000F;  // write by full path
constexpr REGSAM kRegAccessAllUsers = 0x20006;   // every-user writes

// Open results.
constexpr int kRegOpenFailed = 0;
constexpr int kRegOpenedExisting = 1;
constexpr int kRegCreated = 2;

// Delete results.
constexpr int kRegDeleted = 1;
constexpr int kRegNotFound = 2;   // also: no key open
constexpr int kRegFailed = 3;
constexpr int kRegNotEmpty = 4;   // kRegOnlyIfEmpty and the key has sub-keys or values
constexpr int kRegBadRoot = 5;    // a full path whose root is not recognised

// A root key with its names.
struct RegistryRoot {
    HKEY handle;
    const char* longName;       // "HKEY_LOCAL_MACHINE"
    const wchar_t* longNameW;
    const char* shortName;      // "HKLM"
    const wchar_t* shortNameW;
    const char* rooted;         // "\\HKLM\\"
    const wchar_t* rootedW;
};
extern const RegistryRoot kRegistryRoots[6];
const RegistryRoot* FindRegistryRoot(HKEY handle);

// A value read from the registry.
struct RegistryValue {
    DWORD type = REG_NONE;
    String data;       // REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_MULTI_SZ bytes
    uint32_t number = 0;  // REG_DWORD
};

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { CloseAll(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Open (or create unless kRegOpenOnly) root\subKey: 1 opened, 2 created, 0 failed.
    int Open(HKEY root, const wchar_t* subKey, unsigned options = 0,
             REGSAM access = kRegAccessChange);
    int Open(HKEY root, const char* subKey, unsigned options = 0,
             REGSAM access = kRegAccessChange);
    // "\\HKLM\\Software\\..." (case ignored; "\\HKLM" alone is the root).
    int OpenPath(const wchar_t* path, unsigned options = 0, REGSAM access = kRegAccessChange);
    int OpenPath(const char* path, unsigned options = 0, REGSAM access = kRegAccessChange);
    // A sub-key of the current key.
    int OpenSub(const wchar_t* subKey, unsigned options = 0, REGSAM access = kRegAccessChange);

    // Closes the current key and returns to the one before it.
    void Close();
    void CloseAll();

    HKEY handle() const { return key_; }
    bool IsOpen() const { return key_ != nullptr; }
    // "HKEY_LOCAL_MACHINE\\Software\\Vendor\\" (wide).
    const String& path() const { return path_; }
    int Depth() const { return keys_.Count(); }

    static bool KeyExists(HKEY root, const wchar_t* subKey, unsigned options = 0);
    int SubKeyCount() const;  // -1 on failure
    bool IsEmpty() const;     // neither sub-keys nor values

    // Reading. Wide names give wide text, narrow names narrow (ANSI) text.
    bool Query(const wchar_t* name, RegistryValue* value, unsigned options = 0);
    bool Query(const char* name, RegistryValue* value, unsigned options = 0);
    bool ValueExists(const wchar_t* name, unsigned options = 0);
    bool ValueExists(const char* name, unsigned options = 0);
    String ReadString(const wchar_t* name, const wchar_t* fallback = L"", unsigned options = 0);
    String ReadString(const char* name, const char* fallback = "", unsigned options = 0);
    int ReadInt(const wchar_t* name, int fallback = 0, unsigned options = 0);
    int ReadInt(const char* name, int fallback = 0, unsigned options = 0);
    double ReadDouble(const wchar_t* name, double fallback = 0, unsigned options = 0);
    // Items of a REG_MULTI_SZ (wide); the number of items appended.
    int ReadMultiString(const wchar_t* name, Vector<String>* items, unsigned options = 0);

    // Reading by full path "\\HKLM\\Key\\Value": the last part names the value.
    static String ReadPathString(const wchar_t* path, const wchar_t* fallback = L"",
                                 unsigned options = 0);
    static int ReadPathInt(const wchar_t* path, int fallback = 0, unsigned options = 0);

    // Writing.
    bool WriteString(const wchar_t* name, const wchar_t* value, unsigned options = 0);
    bool WriteString(const wchar_t* name, const wchar_t* value, int count, unsigned options);
    bool WriteString(const char* name, const char* value, unsigned options = 0);
    bool WriteInt(const wchar_t* name, uint32_t value, unsigned options = 0);
    bool WriteInt(const char* name, uint32_t value, unsigned options = 0);
    bool WriteDouble(const wchar_t* name, double value, unsigned options = 0);
    bool WriteMultiString(const wchar_t* name, const Vector<String>& items, unsigned options = 0);
    bool WriteBinary(const wchar_t* name, const void* data, int size, unsigned options = 0);
    // Any type, the bytes as given.
    bool WriteValue(const wchar_t* name, DWORD type, const void* data, int size,
                    unsigned options = 0);
    // Writing by full path; the path may also be "HKLM\\Key\\Value" or
    // "HKEY_LOCAL_MACHINE\\Key\\Value".
    static bool WritePathString(const wchar_t* path, const wchar_t* value, unsigned options = 0);
    static bool WritePathInt(const wchar_t* path, uint32_t value, unsigned options = 0);

    // Deleting: kRegDeleted, kRegNotFound, kRegFailed, kRegNotEmpty.
    int DeleteValue(const wchar_t* name, unsigned options = 0);
    int DeleteValue(const char* name, unsigned options = 0);
    int DeleteKey(const wchar_t* subKey, unsigned options = 0);
    // Full path to a key or to a value; kRegBadRoot for an unknown root.
    static int DeleteKeyPath(const wchar_t* path, unsigned options = 0);
    static int DeleteValuePath(const wchar_t* path, unsigned options = 0);

    // Names of the current key's sub-keys (wide or ANSI); the number appended.
    int EnumSubKeys(Vector<String>* names, bool wide = true);
    // Names of the current key's values (UTF-16); the number appended.
    int EnumValueNames(Vector<String>* names);

    // Every user: the profiles' security identifiers, and operations on the
    // hive of each one under HKEY_USERS. A profile whose hive is not loaded
    // gets its NTUSER.DAT loaded for the operation (backup and restore
    // privileges, enabled for that time) and unloaded again; hives that open
    // neither way are skipped.
    static int UserHives(Vector<String>* sids);
    static bool WriteStringForAllUsers(const wchar_t* subKey, const wchar_t* name,
                                       const wchar_t* value, unsigned options = 0);
    static bool WriteIntForAllUsers(const wchar_t* subKey, const wchar_t* name, uint32_t value,
                                    unsigned options = 0);
    static bool DeleteValueForAllUsers(const wchar_t* subKey, const wchar_t* name,
                                       unsigned options = 0);
    static bool DeleteKeyForAllUsers(const wchar_t* subKey, unsigned options = 0);
    // action(hive at HKEY_USERS\<sid>, context) for every user; true when
    // every call returned true.
    static bool ForEachUserHive(bool (*action)(RegistryKey& hive, void* context), void* context);
    // The same with the profile's security identifier, for what is recorded
    // per user.
    static bool ForEachUserHiveBySid(bool (*action)(RegistryKey& hive, const String& sid, void* context),
                                     void* context);
    static bool CreateKeyForAllUsers(const wchar_t* subKey, unsigned options = 0);
    static bool WriteValueForAllUsers(const wchar_t* subKey, const wchar_t* name, DWORD type,
                                      const void* data, int size, unsigned options = 0);

private:
    int OpenUnder(HKEY parent, const wchar_t* parentPath, const wchar_t* subKey, unsigned options,
                  REGSAM access);
    bool QueryWide(const wchar_t* name, RegistryValue* value, unsigned options);
    bool SetValue(const wchar_t* name, DWORD type, const void* data, DWORD size, unsigned options);
    void ReportFailure(unsigned options) const;

    HKEY key_ = nullptr;
    String path_;
    Vector<HKEY> keys_;
    Vector<String> paths_;
};

// Splits a full path into its root and the rest: the rooted short form
// ("\\HKLM\\..." or exactly "\\HKLM"), or with `loose` also the long or short
// name with an optional leading '\\' ("HKLM\\...", "\\HKEY_USERS\\..."). Null
// when no root matches (last error ERROR_BAD_PATHNAME).
const RegistryRoot* SplitRegistryPath(const wchar_t* path, bool loose, const wchar_t** rest);

#include "base/registry.h"

#include <cstdlib>
#include <initializer_list>

#include "base/message_display.h"
#include "base/dll.h"
#include "base/float_text.h"
#include "base/app_name.h"
#include "base/error_text.h"
#include "base/path.h"
#include "base/process.h"

// The rooted forms must start and end with a backslash. SplitRegistryPath matches them whole as
// prefixes, and drops the last character to recognise a bare root.
const RegistryRoot kRegistryRoots[6] = {
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", L"HKEY_LOCAL_MACHINE", "HKLM", L"HKLM", "\\HKLM\\",
     L"\\HKLM\\"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", L"HKEY_CURRENT_USER", "HKCU", L"HKCU", "\\HKCU\\",
     L"\\HKCU\\"},
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", L"HKEY_CLASSES_ROOT", "HKCR", L"HKCR", "\\HKCR\\",
     L"\\HKCR\\"},
    {HKEY_USERS, "HKEY_USERS", L"HKEY_USERS", "HKU", L"HKU", "\\HKU\\", L"\\HKU\\"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", L"HKEY_CURRENT_CONFIG", "HKCC", L"HKCC",
     "\\HKCC\\", L"\\HKCC\\"},
    {HKEY_DYN_DATA, "HKEY_DYN_DATA", L"HKEY_DYN_DATA", "HKDD", L"HKDD", "\\HKDD\\", L"\\HKDD\\"},
};

namespace {

constexpr DWORD kMaxValueSize = 1048576;
// Key names run to 255 characters; a shorter buffer would end the listing
// at the first long name and leave its key behind in a recursive delete.
constexpr int kSubKeyNameChars = 256;
constexpr int kValueNameChars = 16384;  // the longest value name the registry allows
const wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// The kReg64 and kReg32 options have the same bit values as KEY_WOW64_64KEY and KEY_WOW64_32KEY,
// so masking is enough and the result can be ORed straight into an access mask.
REGSAM ViewBits(unsigned options) { return options & (KEY_WOW64_64KEY | KEY_WOW64_32KEY); }

// A null text gives an empty string. Callers use the result's WStr() inside the call expression,
// which works because the temporary lives until the full expression ends.
String Widen(const char* text) {
    String wide;
    if (text) String(text).ToWide(wide, 0);
    return wide;
}

// A negative count converts up to the terminator, while a null text or a zero count gives an empty
// string. Pass the real length for text with embedded NULs, such as REG_MULTI_SZ data.
String Narrow(const wchar_t* text, int count) {
    String narrow;
    if (text && count) String(text, count < 0 ? String::kToEnd : count).ToNarrow(narrow, 0, "?");
    return narrow;
}

// Matches `prefix` at the start of `text`, ignoring case.
bool StartsWithNoCase(const wchar_t* text, const wchar_t* prefix, int* length) {
    int n = lstrlenW(prefix);
    // The length test has to come first, because CompareStringW is told to read n characters from
    // both strings. The output length is written only on a match.
    if (lstrlenW(text) < n) return false;
    if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, text, n, prefix, n) != CSTR_EQUAL)
        return false;
    *length = n;
    return true;
}

// The access list given to keys we create in the current user's hive:
// SYSTEM, the Administrators and the current user get full control, Users
// may read. The parent's inheritable entries still apply, so this only adds
// rights and never locks anyone out.
class KeySecurity {
public:
    // A failed build is not an error for the caller: attributes() then returns null and OpenUnder
    // creates the key with default security.
    KeySecurity() { ready_ = Build(); }
    ~KeySecurity() {
        for (PSID sid : sids_)
            if (sid) FreeSid(sid);
        free(user_);
    }
    // The returned structure points into this object, through the descriptor to the access list,
    // so the object must stay alive and in place while the pointer is in use.
    SECURITY_ATTRIBUTES* attributes() { return ready_ ? &attributes_ : nullptr; }

private:
    // Fills the members from the inside out: identifiers, access list, descriptor, attributes.
    // Stopping early is fine, since sids_ starts out null and the destructor frees only what was
    // allocated.
    bool Build() {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        if (!AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                                      &sids_[0]) ||
            !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                      DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &sids_[1]) ||
            !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                      DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0, &sids_[2]))
            return false;
        // May be null when the token cannot be read. The list is then built without the entry for
        // the user rather than given up.
        PSID user = CurrentUser();
        // Sub-keys created later below such a key inherit these entries. Registry keys are
        // containers, so this flag is the one that matters.
        const DWORD flags = CONTAINER_INHERIT_ACE;
        if (!InitializeAcl(reinterpret_cast<ACL*>(acl_), sizeof(acl_), ACL_REVISION) ||
            !AddAccessAllowedAceEx(reinterpret_cast<ACL*>(acl_), ACL_REVISION, flags, KEY_ALL_ACCESS,
                                   sids_[0]) ||
            !AddAccessAllowedAceEx(reinterpret_cast<ACL*>(acl_), ACL_REVISION, flags, KEY_ALL_ACCESS,
                                   sids_[1]) ||
            !AddAccessAllowedAceEx(reinterpret_cast<ACL*>(acl_), ACL_REVISION, flags, KEY_READ,
                                   sids_[2]) ||
            (user && !AddAccessAllowedAceEx(reinterpret_cast<ACL*>(acl_), ACL_REVISION, flags,
                                            KEY_ALL_ACCESS, user)))
            return false;
        if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<ACL*>(acl_), FALSE))
            return false;
        attributes_.nLength = sizeof(attributes_);
        attributes_.lpSecurityDescriptor = &descriptor_;
        attributes_.bInheritHandle = FALSE;
        return true;
    }

    // Returns the identifier of the process token's user, or null on failure. It points into the
    // user_ buffer, so it is not freed on its own and is valid only as long as that buffer.
    PSID CurrentUser() {
        HANDLE token;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
        DWORD size = 0;
        // This first call is expected to fail; it only reports the buffer size needed, because the
        // identifier that follows the structure varies in length.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        if (size) {
            user_ = static_cast<TOKEN_USER*>(malloc(size));
            if (user_ && !GetTokenInformation(token, TokenUser, user_, size, &size)) {
                free(user_);
                user_ = nullptr;
            }
        }
        CloseHandle(token);
        return user_ ? user_->User.Sid : nullptr;
    }

    bool ready_ = false;
    PSID sids_[3] = {};
    // Owns the malloc'ed block that holds both the TOKEN_USER structure and the identifier it
    // points to.
    TOKEN_USER* user_ = nullptr;
    // An ACL must be DWORD-aligned, which a plain byte array would not guarantee. If the entries
    // did not fit, adding one would fail and so would Build.
    alignas(DWORD) BYTE acl_[512];
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

// Built at the first key creation that asks for it and then kept for the life of the process, so
// the returned pointer stays valid after the call.
SECURITY_ATTRIBUTES* NewKeySecurity() {
    static KeySecurity security;
    return security.attributes();
}

// Elsewhere (the machine's keys, the classes, other users' hives) a new key
// inherits its parent's security: an inheritable grant to the current user
// would let the unelevated user rewrite what the machine runs.
bool TakesOwnSecurity(const wchar_t* parentPath) {
    int n = 0;
    return StartsWithNoCase(parentPath, L"HKEY_CURRENT_USER", &n) && (parentPath[n] == 0 || parentPath[n] == L'\\');
}

// Splits "Key\\Value" at the last '\\'.
bool SplitValueName(const wchar_t* path, String* key, const wchar_t** value) {
    const wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash) return false;
    // For "Software\Vendor\Name" the key becomes "Software\Vendor" and the value pointer refers to
    // "Name" within path, so path must outlive it. A trailing backslash leaves an empty name,
    // which the registry takes as the key's default value.
    key->AssignW(path, static_cast<int>(slash - path));
    *value = slash + 1;
    return true;
}

}  // namespace

// Compares handle values, so only the predefined roots are found. For an ordinary open key the
// result is null, and Open then records a path without a root name.
const RegistryRoot* FindRegistryRoot(HKEY handle) {
    for (const RegistryRoot& root : kRegistryRoots)
        if (root.handle == handle) return &root;
    return nullptr;
}

// Tries the forms from strict to loose: a rooted prefix, the bare root, then with loose the plain
// names. On success rest points into path, possibly at its terminator; on failure it is left
// unchanged.
const RegistryRoot* SplitRegistryPath(const wchar_t* path, bool loose, const wchar_t** rest) {
    int n = 0;
    if (path) {
        for (const RegistryRoot& root : kRegistryRoots) {
            if (StartsWithNoCase(path, root.rootedW, &n)) {
                *rest = path + n;
                return &root;
            }
        }
        for (const RegistryRoot& root : kRegistryRoots) {
            // Leaves out the closing backslash, so "\HKLM" is compared over 5 characters. The
            // lengths must be equal, and rest then points at the empty string, meaning the root
            // itself.
            const int len = lstrlenW(root.rootedW) - 1;
            if (lstrlenW(path) == len &&
                CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, path, len, root.rootedW, len) ==
                    CSTR_EQUAL) {
                *rest = path + len;
                return &root;
            }
        }
        if (loose) {
            const wchar_t* p = path[0] == L'\\' ? path + 1 : path;
            for (const RegistryRoot& root : kRegistryRoots) {
                for (const wchar_t* name : {root.longNameW, root.shortNameW}) {
                    // The name must end at the terminator or a backslash, so "HKLM\Software"
                    // leaves "Software" while "HKLMX" is refused.
                    if (StartsWithNoCase(p, name, &n) && (p[n] == 0 || p[n] == L'\\')) {
                        *rest = p + n + (p[n] == L'\\' ? 1 : 0);
                        return &root;
                    }
                }
            }
        }
    }
    SetLastError(ERROR_BAD_PATHNAME);
    return nullptr;
}

int RegistryKey::Open(HKEY root, const wchar_t* subKey, unsigned options, REGSAM access) {
    const RegistryRoot* r = FindRegistryRoot(root);
    return OpenUnder(root, r ? r->longNameW : L"", subKey, options, access);
}

int RegistryKey::Open(HKEY root, const char* subKey, unsigned options, REGSAM access) {
    return Open(root, Widen(subKey).WStr(), options, access);
}

int RegistryKey::OpenPath(const wchar_t* path, unsigned options, REGSAM access) {
    const wchar_t* rest = nullptr;
    // Strict matching: only "\HKLM\..." or "\HKLM" style paths are taken here. Paths like
    // "HKLM\..." are accepted by the full-path write and delete functions, which ask for loose
    // matching.
    const RegistryRoot* root = SplitRegistryPath(path, false, &rest);
    if (!root) {
        ReportFailure(options);
        return kRegOpenFailed;
    }
    return OpenUnder(root->handle, root->longNameW, rest, options, access);
}

int RegistryKey::OpenPath(const char* path, unsigned options, REGSAM access) {
    return OpenPath(Widen(path).WStr(), options, access);
}

int RegistryKey::OpenSub(const wchar_t* subKey, unsigned options, REGSAM access) {
    if (!key_) {
        SetLastError(ERROR_INVALID_HANDLE);
        ReportFailure(options);
        return kRegOpenFailed;
    }
    String parentPath(path_);
    // The stored path ends in a backslash and OpenUnder adds its own separator, so it is trimmed
    // on a copy first. From "HKEY_CURRENT_USER\Software\" and "Vendor" comes
    // "HKEY_CURRENT_USER\Software\Vendor\".
    parentPath.RemoveSuffixW(L"\\");
    return OpenUnder(key_, parentPath.WStr(), subKey, options, access);
}

int RegistryKey::OpenUnder(HKEY parent, const wchar_t* parentPath, const wchar_t* subKey,
                           unsigned options, REGSAM access) {
    if (!subKey) subKey = L"";
    access |= ViewBits(options);
    HKEY opened = nullptr;
    int result = kRegOpenedExisting;
    LONG status;
    if (options & kRegOpenOnly) {
        status = RegOpenKeyExW(parent, subKey, 0, access, &opened);
    } else {
        DWORD disposition = 0;
        status = ERROR_ACCESS_DENIED;
        SECURITY_ATTRIBUTES* security =
            (options & kRegDefaultSecurity) || !TakesOwnSecurity(parentPath) ? nullptr : NewKeySecurity();
        if (security)
            status = RegCreateKeyExW(parent, subKey, 0, nullptr, 0, access, security, &opened,
                                     &disposition);
        if (status != ERROR_SUCCESS)
            status = RegCreateKeyExW(parent, subKey, 0, nullptr, 0, access, nullptr, &opened,
                                     &disposition);
        if (disposition == REG_CREATED_NEW_KEY) result = kRegCreated;
    }
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        ReportFailure(options);
        return kRegOpenFailed;
    }
    String newPath;
    newPath.AssignW(parentPath);
    if (subKey[0]) {
        newPath.AppendW(L"\\");
        newPath.AppendW(subKey);
    }
    if (!newPath.EndsWithW(L"\\")) newPath.AppendW(L"\\");

    if (options & kRegNoPush) {
        if (key_) RegCloseKey(key_);
    } else if (key_) {
        keys_.Add(key_);
        paths_.AddNew() = static_cast<String&&>(path_);
    }
    key_ = opened;
    path_ = static_cast<String&&>(newPath);
    SetLastError(ERROR_SUCCESS);
    return result;
}

// Calling this with nothing open is harmless: the stacks are empty and the cursor simply stays
// closed.
void RegistryKey::Close() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
    path_.Clear();
    if (keys_.Count() > 0) {
        key_ = keys_.TakeLast();
        path_ = paths_.TakeLast();
    }
}

void RegistryKey::CloseAll() {
    while (key_ || keys_.Count() > 0) Close();
}

bool RegistryKey::KeyExists(HKEY root, const wchar_t* subKey, unsigned options) {
    HKEY key;
    // Without kRegExistenceTest the key must grant full access, so false can also mean that it
    // exists but may not be changed. The last error tells these cases apart.
    const REGSAM access = ((options & kRegExistenceTest) ? KEY_READ : KEY_ALL_ACCESS) |
                          ViewBits(options);
    LONG status = RegOpenKeyExW(root, subKey ? subKey : L"", 0, access, &key);
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return false;
    }
    RegCloseKey(key);
    return true;
}

int RegistryKey::SubKeyCount() const {
    DWORD subKeys = 0;
    LONG status = key_ ? RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subKeys, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
                       : ERROR_INVALID_HANDLE;
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return -1;
    }
    return static_cast<int>(subKeys);
}

// Returns false when the key cannot be queried, so a failed query is never taken as leave to
// delete the key.
bool RegistryKey::IsEmpty() const {
    DWORD subKeys = 0, values = 0;
    LONG status = key_ ? RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subKeys, nullptr,
                                          nullptr, &values, nullptr, nullptr, nullptr, nullptr)
                       : ERROR_INVALID_HANDLE;
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return false;
    }
    return subKeys == 0 && values == 0;
}

void RegistryKey::ReportFailure(unsigned options) const {
    if (!(options & kRegShowError)) return;
    // Showing a message can change the last error, so it is saved here and put back afterwards for
    // the caller.
    const DWORD error = GetLastError();
    ShowBaseMessage(ErrorText(error), String(L"Registry Error"), MB_ICONERROR);
    SetLastError(error);
}

// ---- reading ----

bool RegistryKey::QueryWide(const wchar_t* name, RegistryValue* value, unsigned options) {
    value->type = REG_NONE;
    value->data.Clear();
    value->number = 0;
    if (!key_) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Short values, which include every valid REG_DWORD, are read with one system call. Longer
    // ones return ERROR_MORE_DATA together with the size needed for a second call.
    BYTE inlineData[32];
    DWORD type = REG_NONE, size = sizeof(inlineData);
    LONG status = RegQueryValueExW(key_, name, nullptr, &type, inlineData, &size);
    if (status == ERROR_MORE_DATA) {
        if (size > kMaxValueSize) {
            SetLastError(ERROR_MORE_DATA);
            return false;
        }
        value->data.SetLen(static_cast<int>(size));
        status = RegQueryValueExW(key_, name, nullptr, &type,
                                  reinterpret_cast<BYTE*>(value->data.Data()), &size);
        // The value may have shrunk between the two calls, so the length is taken from the second
        // one. If it grew instead, that call fails and so does the read.
        if (status == ERROR_SUCCESS) value->data.SetLen(static_cast<int>(size));
    } else if (status == ERROR_SUCCESS) {
        value->data.Assign(reinterpret_cast<const char*>(inlineData), static_cast<int>(size));
    }
    if (status != ERROR_SUCCESS) {
        value->data.Clear();
        // Only a missing value or a bad key is fatal. Other errors, such as denied access, are
        // returned to the caller even with kRegRequired.
        if ((options & kRegRequired) &&
            (status == ERROR_FILE_NOT_FOUND || status == ERROR_BADKEY)) {
            String where = Narrow(path_.WStr(), path_.WLen());
            String valueName = Narrow(name, -1);
            FatalFormat(
                "The following registry key is required by %s, but is invalid or does not "
                "exist:\n\n%s%s\n\nIf you have tried moving this program to a different computer "
                "by copying files, this will not work.  This program must be reinstalled.",
                ApplicationName(), where.CStr(), valueName.CStr());
        }
        SetLastError(status);
        return false;
    }
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            // Stored strings need not end in a NUL, so the last unit is tested before it is cut.
            // "ab" with its terminator is 6 bytes, or 3 units; unit 2 is zero and 4 bytes remain.
            // Only one terminator is removed.
            if (!(options & kRegKeepNul) && value->data.WLen() > 0 &&
                value->data.AtW(value->data.WLen() - 1) == 0)
                value->data.SetLen(value->data.Len() - 2);
            break;
        case REG_BINARY:
        case REG_MULTI_SZ: break;
        case REG_DWORD:
            if (size != 4) {
                value->data.Clear();
                SetLastError(ERROR_INVALID_DATA);
                return false;
            }
            // The number is moved out of the raw bytes and data is emptied, so callers must look
            // at type to know which of the two fields holds the value.
            value->number = value->data.ReadU32(0);
            value->data.Clear();
            break;
        default:
            value->data.Clear();
            SetLastError(ERROR_UNSUPPORTED_TYPE);
            return false;
    }
    value->type = type;
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool RegistryKey::Query(const wchar_t* name, RegistryValue* value, unsigned options) {
    return QueryWide(name, value, options);
}

bool RegistryKey::Query(const char* name, RegistryValue* value, unsigned options) {
    String wideName = Widen(name);
    if (!QueryWide(wideName.WStr(), value, options)) return false;
    if (value->type == REG_SZ || value->type == REG_EXPAND_SZ || value->type == REG_MULTI_SZ) {
        // The narrow form hands back ANSI text, as the A function would; a
        // kept terminator converts to one zero byte.
        String narrow = Narrow(value->data.WStr(), value->data.WLen());
        value->data = static_cast<String&&>(narrow);
    }
    // The text conversion may have disturbed the last error, so success is set again.
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool RegistryKey::ValueExists(const wchar_t* name, unsigned options) {
    if (!key_) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // With all outputs null nothing is read, and the status alone answers whether the value
    // exists, whatever its type or size.
    LONG status = RegQueryValueExW(key_, name, nullptr, nullptr, nullptr, nullptr);
    SetLastError(status);
    return status == ERROR_SUCCESS;
}

bool RegistryKey::ValueExists(const char* name, unsigned options) {
    return ValueExists(Widen(name).WStr(), options);
}

String RegistryKey::ReadString(const wchar_t* name, const wchar_t* fallback, unsigned options) {
    RegistryValue v;
    String out;
    if (!QueryWide(name, &v, options)) {
        out.AssignW(fallback ? fallback : L"");
        return out;
    }
    // A number is returned as unsigned decimal text, so 0xFFFFFFFF reads as "4294967295". Binary
    // and multi-string values come back as their raw bytes.
    if (v.type == REG_DWORD) out.AppendFormatW(L"%u", v.number);
    else out = static_cast<String&&>(v.data);
    return out;
}

String RegistryKey::ReadString(const char* name, const char* fallback, unsigned options) {
    RegistryValue v;
    String out;
    if (!Query(name, &v, options)) {
        out.Assign(fallback ? fallback : "");
        return out;
    }
    if (v.type == REG_DWORD) out.AppendFormat("%u", v.number);
    else out = static_cast<String&&>(v.data);
    return out;
}

int RegistryKey::ReadInt(const wchar_t* name, int fallback, unsigned options) {
    RegistryValue v;
    if (!QueryWide(name, &v, options)) return fallback;
    if (v.type == REG_DWORD) return static_cast<int>(v.number);
    // Text that does not start with a number gives 0, not the fallback, and "12abc" gives 12. Text
    // beyond the range of long is clamped, whereas a REG_DWORD of 4294967295 is returned as -1
    // above.
    if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) return static_cast<int>(wcstol(v.data.WStr(), nullptr, 10));
    return fallback;
}

int RegistryKey::ReadInt(const char* name, int fallback, unsigned options) {
    return ReadInt(Widen(name).WStr(), fallback, options);
}

double RegistryKey::ReadDouble(const wchar_t* name, double fallback, unsigned options) {
    RegistryValue v;
    if (!QueryWide(name, &v, options)) return fallback;
    if (v.type == REG_DWORD) return v.number;
    if (v.type != REG_SZ && v.type != REG_EXPAND_SZ) return fallback;
    String narrow = Narrow(v.data.WStr(), v.data.WLen());
    return fmt::ParseDouble(narrow.CStr());
}

int RegistryKey::ReadMultiString(const wchar_t* name, Vector<String>* items, unsigned options) {
    RegistryValue v;
    if (!QueryWide(name, &v, options & ~kRegStripQuotes) || v.type != REG_MULTI_SZ) return 0;
    int added = 0;
    const wchar_t* p = v.data.WStr();
    const wchar_t* end = p + v.data.WLen();
    // An empty item marks the end of the list, and the bound covers data stored without that mark.
    // For units a,0,b,c,0,0 the pointer moves from 0 to 2 to 5, where the zero stops it after two
    // items.
    while (p < end && *p) {
        const int n = lstrlenW(p);
        String item;
        item.AssignW(p, n);
        if (options & kRegStripQuotes) item.RemoveEnclosingW(L'"', L'"');
        items->AddNew() = static_cast<String&&>(item);
        ++added;
        p += n + 1;
    }
    return added;
}

String RegistryKey::ReadPathString(const wchar_t* path, const wchar_t* fallback,
                                   unsigned options) {
    // The value name is cut off before the root is looked up. "\HKLM\Name" therefore opens
    // "\HKLM", the root itself, and reads Name from it. kRegOpenOnly keeps a read from creating a
    // missing key.
    String keyPath;
    const wchar_t* valueName = nullptr;
    RegistryKey key;
    if (SplitValueName(path, &keyPath, &valueName) &&
        key.OpenPath(keyPath.WStr(), options | kRegOpenOnly, kRegAccessRead))
        return key.ReadString(valueName, fallback, options);
    String out;
    out.AssignW(fallback ? fallback : L"");
    return out;
}

int RegistryKey::ReadPathInt(const wchar_t* path, int fallback, unsigned options) {
    String keyPath;
    const wchar_t* valueName = nullptr;
    RegistryKey key;
    if (SplitValueName(path, &keyPath, &valueName) &&
        key.OpenPath(keyPath.WStr(), options | kRegOpenOnly, kRegAccessRead))
        return key.ReadInt(valueName, fallback, options);
    return fallback;
}

// ---- writing ----

bool RegistryKey::SetValue(const wchar_t* name, DWORD type, const void* data, DWORD size,
                           unsigned options) {
    if (!key_) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    LONG status = RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), size);
    SetLastError(status);
    return status == ERROR_SUCCESS;
}

bool RegistryKey::WriteValue(const wchar_t* name, DWORD type, const void* data, int size,
                             unsigned options) {
    // A negative size is treated as zero, since the cast to DWORD would turn it into a huge
    // length.
    return SetValue(name, type, data, static_cast<DWORD>(size < 0 ? 0 : size), options);
}

bool RegistryKey::WriteString(const wchar_t* name, const wchar_t* value, unsigned options) {
    return WriteString(name, value, value ? lstrlenW(value) : 0, options);
}

bool RegistryKey::WriteString(const wchar_t* name, const wchar_t* value, int count,
                              unsigned options) {
    if (!value) value = L"";
    // Deleting a value that is not there counts as success, because the wanted state is already
    // reached.
    if (count == 0 && (options & kRegEmptyDeletes)) return DeleteValue(name, options) != kRegFailed;
    // kRegStringAsBinary wins when both type options are given.
    DWORD type = (options & kRegStringAsBinary) ? REG_BINARY
                 : (options & kRegExpandSz)     ? REG_EXPAND_SZ
                                                : REG_SZ;
    return SetValue(name, type, value, static_cast<DWORD>(count) * 2, options);
}

bool RegistryKey::WriteString(const char* name, const char* value, unsigned options) {
    String wideName = Widen(name);
    if (options & kRegStringAsBinary) {
        // Binary data goes down unchanged, byte for byte.
        const int n = value ? lstrlenA(value) : 0;
        if (n == 0 && (options & kRegEmptyDeletes))
            return DeleteValue(wideName.WStr(), options) != kRegFailed;
        return SetValue(wideName.WStr(), REG_BINARY, value, n, options);
    }
    String wideValue = Widen(value);
    return WriteString(wideName.WStr(), wideValue.WStr(), wideValue.WLen(), options);
}

bool RegistryKey::WriteInt(const wchar_t* name, uint32_t value, unsigned options) {
    // Handled before the write, so with kRegEmptyDeletes a zero is never stored and reads back as
    // the reader's fallback.
    if (value == 0 && (options & kRegEmptyDeletes)) return DeleteValue(name, options) != kRegFailed;
    DWORD dword = value;
    return SetValue(name, REG_DWORD, &dword, sizeof(dword), options);
}

bool RegistryKey::WriteInt(const char* name, uint32_t value, unsigned options) {
    return WriteInt(Widen(name).WStr(), value, options);
}

bool RegistryKey::WriteDouble(const wchar_t* name, double value, unsigned options) {
    String text;
    text.AppendDouble(value);
    String wide = Widen(text.CStr());
    // kRegEmptyDeletes is masked out, so a double of 0 is stored as text like any other number,
    // unlike a zero in WriteInt.
    return WriteString(name, wide.WStr(), wide.WLen(), options & ~kRegEmptyDeletes);
}

bool RegistryKey::WriteMultiString(const wchar_t* name, const Vector<String>& items,
                                   unsigned options) {
    // Each item is followed by a NUL and one more closes the list: "a" and "bc" become
    // a,0,b,c,0,0, which is 12 bytes. An unquoted empty item would look like the end of the list
    // to ReadMultiString; with kRegQuoteItems it is stored as two quotes and survives.
    String block;
    for (int i = 0; i < items.Count(); ++i) {
        if (options & kRegQuoteItems) block.AppendW(L"\"");
        block.AppendW(items[i].WStr(), items[i].WLen());
        if (options & kRegQuoteItems) block.AppendW(L"\"");
        // The explicit count of 1 is needed, since a zero-terminated reading of this literal has
        // no characters to append.
        block.AppendW(L"\0", 1);
    }
    block.AppendW(L"\0", 1);
    return SetValue(name, REG_MULTI_SZ, block.CStr(), static_cast<DWORD>(block.Len()),
                    options);
}

bool RegistryKey::WriteBinary(const wchar_t* name, const void* data, int size, unsigned options) {
    return SetValue(name, REG_BINARY, data, static_cast<DWORD>(size), options);
}

// Splits a full path into its root, the key path before its last part, and
// that last part (a value or sub-key name, pointing into path). Null when no
// root matches.
static const RegistryRoot* SplitFullPath(const wchar_t* path, String* keyPath, const wchar_t** lastPart) {
    const wchar_t* rest = nullptr;
    const RegistryRoot* root = SplitRegistryPath(path, true, &rest);
    if (!root) return nullptr;
    // With no backslash in the rest, as in "HKLM\Name", the key path is empty and the last part
    // belongs directly to the root.
    if (!SplitValueName(rest, keyPath, lastPart)) {
        keyPath->Clear();
        *lastPart = rest;
    }
    return root;
}

// Opens (or creates) the key of a full value path for writing.
static bool OpenForValuePath(RegistryKey& key, const wchar_t* path, unsigned options,
                             const wchar_t** valueName) {
    String keyPath;
    const RegistryRoot* root = SplitFullPath(path, &keyPath, valueName);
    // The key is created when missing, unless options contains kRegOpenOnly. valueName points into
    // the caller's path, not into the local keyPath, so it is still valid after the return.
    return root && key.Open(root->handle, keyPath.WStr(), options, kRegAccessWritePath) != kRegOpenFailed;
}

bool RegistryKey::WritePathString(const wchar_t* path, const wchar_t* value, unsigned options) {
    RegistryKey key;
    const wchar_t* valueName = nullptr;
    return OpenForValuePath(key, path, options, &valueName) && key.WriteString(valueName, value, options);
}

bool RegistryKey::WritePathInt(const wchar_t* path, uint32_t value, unsigned options) {
    RegistryKey key;
    const wchar_t* valueName = nullptr;
    return OpenForValuePath(key, path, options, &valueName) && key.WriteInt(valueName, value, options);
}

// ---- deleting ----

int RegistryKey::DeleteValue(const wchar_t* name, unsigned options) {
    if (!key_) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kRegNotFound;
    }
    LONG status = RegDeleteValueW(key_, name);
    SetLastError(status);
    if (status == ERROR_SUCCESS) return kRegDeleted;
    // A missing value is an ordinary result and shows no message even with kRegShowError; only
    // real failures are reported.
    if (status == ERROR_FILE_NOT_FOUND) return kRegNotFound;
    ReportFailure(options);
    return kRegFailed;
}

int RegistryKey::DeleteValue(const char* name, unsigned options) {
    return DeleteValue(Widen(name).WStr(), options);
}

// Opens the sub-key to check or empty it, steps back to the parent, and deletes it from there by
// name. The cursor ends on the key it started from, on every return, which the recursion relies
// on.
int RegistryKey::DeleteKey(const wchar_t* subKey, unsigned options) {
    if (!key_) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kRegNotFound;
    }
    int result = kRegDeleted;
    // Only the view options are passed on. Leaving out kRegShowError keeps OpenSub from showing a
    // message for a key that is merely missing; other failures are reported below.
    const unsigned openOptions = kRegOpenOnly | (options & (kReg32 | kReg64));
    if (OpenSub(subKey, openOptions, kRegAccessChange) == kRegOpenFailed) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return kRegNotFound;
        ReportFailure(options);
        return kRegFailed;
    }
    if (options & kRegOnlyIfEmpty) {
        const bool empty = IsEmpty();
        Close();
        if (!empty) return kRegNotEmpty;
    } else {
        // All names are collected before the first deletion, because removing keys while
        // enumerating by index would shift the rest and skip some. Children run without
        // kRegShowError, so a failure deep in the tree does not open a box at each level.
        Vector<String> children;
        EnumSubKeys(&children, true);
        for (int i = 0; i < children.Count(); ++i)
            if (DeleteKey(children[i].WStr(), options & ~kRegShowError) != kRegDeleted)
                result = kRegFailed;
        // The sub-key's own handle is closed and the parent is current again, as the delete calls
        // below need key_ to be the parent.
        Close();
    }
    // RegDeleteKeyExW is needed to reach the other view; it is Vista+ (and
    // XP x64), so it is looked up by name.
    typedef LONG(WINAPI * DeleteKeyEx)(HKEY, LPCWSTR, REGSAM, DWORD);
    static DeleteKeyEx deleteKeyEx = SystemFunction<DeleteKeyEx>(L"advapi32.dll", "RegDeleteKeyExW");
    const REGSAM view = ViewBits(options);
    LONG status = (view && deleteKeyEx) ? deleteKeyEx(key_, subKey, view, 0)
                                        : RegDeleteKeyW(key_, subKey);
    SetLastError(status);
    if (status == ERROR_FILE_NOT_FOUND) return kRegNotFound;
    if (status != ERROR_SUCCESS) {
        ReportFailure(options);
        return kRegFailed;
    }
    // Still kRegFailed if a child reported anything but success, even when this key itself could
    // be removed in the end.
    return result;
}

int RegistryKey::DeleteKeyPath(const wchar_t* path, unsigned options) {
    String parent;
    const wchar_t* name = nullptr;
    const RegistryRoot* root = SplitFullPath(path, &parent, &name);
    if (!root) return kRegBadRoot;
    // A path ending in a backslash also leaves an empty name, so it is refused in the same way as
    // a bare root.
    if (!name[0]) {
        SetLastError(ERROR_BAD_PATHNAME);
        return kRegBadRoot;  // a root itself is never deleted
    }
    RegistryKey key;
    if (!key.Open(root->handle, parent.WStr(), kRegOpenOnly | (options & (kReg32 | kReg64)),
                  kRegAccessChange))
        return GetLastError() == ERROR_FILE_NOT_FOUND ? kRegNotFound : kRegFailed;
    return key.DeleteKey(name, options);
}

int RegistryKey::DeleteValuePath(const wchar_t* path, unsigned options) {
    String parent;
    const wchar_t* name = nullptr;
    const RegistryRoot* root = SplitFullPath(path, &parent, &name);
    if (!root) return kRegBadRoot;
    RegistryKey key;
    if (!key.Open(root->handle, parent.WStr(), kRegOpenOnly | (options & (kReg32 | kReg64)),
                  kRegAccessChange))
        return GetLastError() == ERROR_FILE_NOT_FOUND ? kRegNotFound : kRegFailed;
    // No test for an empty name is needed here: a path ending in a backslash addresses the default
    // value of its key.
    return key.DeleteValue(name, options);
}

// ---- enumerating ----

namespace {

// Lists names through enumerate(index, buffer, &chars) until the system has
// no more; wide or narrow. The number appended.
template <typename Enumerate>
int EnumNames(HKEY key, Vector<String>* names, bool wide, wchar_t* buffer, DWORD size, Enumerate enumerate) {
    if (!key) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int added = 0;
    for (DWORD index = 0;; ++index) {
        DWORD chars = size;
        LONG status = enumerate(index, buffer, &chars);
        if (status != ERROR_SUCCESS) {
            SetLastError(status == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : status);
            break;
        }
        String item;
        if (wide) item.AssignW(buffer, static_cast<int>(chars));
        else item = Narrow(buffer, static_cast<int>(chars));
        names->AddNew() = static_cast<String&&>(item);
        ++added;
    }
    return added;
}

}  // namespace

int RegistryKey::EnumSubKeys(Vector<String>* names, bool wide) {
    wchar_t name[kSubKeyNameChars];
    return EnumNames(key_, names, wide, name, kSubKeyNameChars, [&](DWORD index, wchar_t* buffer, DWORD* chars) {
        return RegEnumKeyExW(key_, index, buffer, chars, nullptr, nullptr, nullptr, nullptr);
    });
}

int RegistryKey::EnumValueNames(Vector<String>* names) {
    // Value names run far longer than key names: the buffer lives on the heap.
    String name;
    name.SetLenW(kValueNameChars);
    return EnumNames(key_, names, true, (wchar_t*)name.WData(), kValueNameChars, [&](DWORD index, wchar_t* buffer, DWORD* chars) {
        return RegEnumValueW(key_, index, buffer, chars, nullptr, nullptr, nullptr, nullptr);
    });
}

// ---- every user ----

int RegistryKey::UserHives(Vector<String>* sids) {
    RegistryKey key;
    // The profile list also names users who are not logged on. The fallback below sees only hives
    // that are loaded at the moment.
    if (key.Open(HKEY_LOCAL_MACHINE, kProfileList, kRegOpenOnly, kRegAccessRead))
        return key.EnumSubKeys(sids, true);
    Vector<String> all;
    int added = 0;
    if (!key.Open(HKEY_USERS, L"", kRegOpenOnly, kRegAccessRead)) return 0;
    key.EnumSubKeys(&all, true);
    for (int i = 0; i < all.Count(); ++i) {
        String& name = all[i];
        // These are not separate user profiles: .DEFAULT is the system account's hive, and the
        // _Classes entries hold the per-user class registrations.
        if (name.EqualsIW(L".DEFAULT") || name.EndsWithIW(L"_Classes")) continue;
        sids->AddNew() = static_cast<String&&>(name);
        ++added;
    }
    return added;
}

namespace {

// A profile whose hive is not loaded (its user is not logged on) has its
// NTUSER.DAT loaded under HKEY_USERS\<sid> for the time of one operation, so
// that every user gets the change, not only those logged on right now.
class BorrowedHive {
public:
    explicit BorrowedHive(const String& sid) : sid_(sid) {
        RegistryKey profile;
        String key = String(kProfileList);
        key.AppendW(L"\\");
        key.AppendW(sid.WStr());
        if (!profile.Open(HKEY_LOCAL_MACHINE, key.WStr(), kRegOpenOnly, kRegAccessRead)) return;
        String folder = profile.ReadString(L"ProfileImagePath");
        // An early return leaves loaded_ false with no privilege enabled yet, so the destructor
        // has nothing to undo.
        if (folder.IsEmpty()) return;
        // ProfileImagePath usually contains a variable such as %SystemDrive%, and reading a
        // REG_EXPAND_SZ value does not expand it.
        String hive = path::ExpandEnvironmentW(folder);
        while (hive.EndsWithW(L"\\")) hive.RemoveLastW(1);
        hive.AppendW(L"\\NTUSER.DAT");
        // RegLoadKeyW can create a missing file, so without this test a profile with no hive could
        // be given a new, empty one.
        if (GetFileAttributesW(hive.WStr()) == INVALID_FILE_ATTRIBUTES) return;
        // Loading and unloading a hive needs both; they are given back after.
        SetPrivilege(L"SeRestorePrivilege", true);
        SetPrivilege(L"SeBackupPrivilege", true);
        loaded_ = RegLoadKeyW(HKEY_USERS, sid_.WStr(), hive.WStr()) == ERROR_SUCCESS;
        // The destructor returns early when nothing was loaded, so after a failed load the
        // privileges have to be dropped here.
        if (!loaded_) DropPrivileges();
    }
    ~BorrowedHive() {
        if (!loaded_) return;
        // Unloading must come before DropPrivileges, since it needs the privileges too, and it
        // fails while any handle into the hive is open.
        RegUnLoadKeyW(HKEY_USERS, sid_.WStr());
        DropPrivileges();
    }
    BorrowedHive(const BorrowedHive&) = delete;
    BorrowedHive& operator=(const BorrowedHive&) = delete;

private:
    static void DropPrivileges() {
        SetPrivilege(L"SeRestorePrivilege", false);
        SetPrivilege(L"SeBackupPrivilege", false);
    }
    // A reference, not a copy: the string passed in must outlive this object, because the
    // destructor uses it to unload.
    const String& sid_;
    bool loaded_ = false;
};

// Lets callers pass a capturing lambda where ForEachUserHive takes a plain function pointer. The
// inner lambda captures nothing, so it converts to one, and the action travels as the context
// pointer. It is used only during the call, so the address of the parameter is enough.
template <typename Action>
bool ForEveryUser(Action action) {
    return RegistryKey::ForEachUserHive(
        [](RegistryKey& hive, void* context) { return (*static_cast<Action*>(context))(hive); }, &action);
}

}  // namespace

// A loaded hive directly, an unloaded one through BorrowedHive; hives that
// open neither way are skipped.
bool RegistryKey::ForEachUserHiveBySid(bool (*action)(RegistryKey& hive, const String& sid, void* context),
                                       void* context) {
    Vector<String> sids;
    UserHives(&sids);
    bool ok = true;
    for (int i = 0; i < sids.Count(); ++i) {
        RegistryKey hive;
        if (hive.Open(HKEY_USERS, sids[i].WStr(), kRegOpenOnly, kRegAccessChange)) {
            if (!action(hive, sids[i], context)) ok = false;
            continue;
        }
        BorrowedHive borrowed(sids[i]);
        if (!hive.Open(HKEY_USERS, sids[i].WStr(), kRegOpenOnly, kRegAccessChange)) continue;
        if (!action(hive, sids[i], context)) ok = false;
        hive.CloseAll();  // an open handle would keep the hive from unloading
    }
    return ok;
}

bool RegistryKey::ForEachUserHive(bool (*action)(RegistryKey& hive, void* context), void* context) {
    struct Plain {
        bool (*action)(RegistryKey& hive, void* context);
        void* context;
    } plain = {action, context};
    return ForEachUserHiveBySid(
        [](RegistryKey& hive, const String&, void* c) {
            Plain* p = static_cast<Plain*>(c);
            return p->action(hive, p->context);
        },
        &plain);
}

bool RegistryKey::CreateKeyForAllUsers(const wchar_t* subKey, unsigned options) {
    return ForEveryUser([&](RegistryKey& hive) {
        // kRegOpenOnly is masked out, since creating is the purpose here. The opened key stays on
        // the stack of hive and is closed by ForEachUserHive.
        return hive.OpenSub(subKey, options & ~kRegOpenOnly, kRegAccessAllUsers) != kRegOpenFailed;
    });
}

bool RegistryKey::WriteValueForAllUsers(const wchar_t* subKey, const wchar_t* name, DWORD type,
                                        const void* data, int size, unsigned options) {
    return ForEveryUser([&](RegistryKey& hive) {
        // The sub-key is created in each hive that lacks it. If it cannot be opened, nothing is
        // written and that user counts as failed.
        return hive.OpenSub(subKey, options & ~kRegOpenOnly, kRegAccessAllUsers) &&
               hive.WriteValue(name, type, data, size, options);
    });
}

bool RegistryKey::WriteStringForAllUsers(const wchar_t* subKey, const wchar_t* name,
                                         const wchar_t* value, unsigned options) {
    return ForEveryUser([&](RegistryKey& hive) {
        return hive.OpenSub(subKey, options & ~kRegOpenOnly, kRegAccessAllUsers) &&
               hive.WriteString(name, value, options);
    });
}

bool RegistryKey::WriteIntForAllUsers(const wchar_t* subKey, const wchar_t* name, uint32_t value,
                                      unsigned options) {
    return ForEveryUser([&](RegistryKey& hive) {
        return hive.OpenSub(subKey, options & ~kRegOpenOnly, kRegAccessAllUsers) &&
               hive.WriteInt(name, value, options);
    });
}

bool RegistryKey::DeleteValueForAllUsers(const wchar_t* subKey, const wchar_t* name,
                                         unsigned options) {
    return ForEveryUser([&](RegistryKey& hive) {
        // Opened without creating, so a user who lacks the key is not given one just to delete
        // from it. That case counts as success, as the value is already absent.
        if (!hive.OpenSub(subKey, kRegOpenOnly | (options & (kReg32 | kReg64)), kRegAccessChange))
            return GetLastError() == ERROR_FILE_NOT_FOUND;
        const bool ok = hive.DeleteValue(name, options) != kRegFailed;
        // Has to be asked before Close, while the sub-key is still the current key; afterwards
        // IsEmpty would look at the hive's root.
        const bool emptied = (options & kRegDeleteEmptiedKey) && hive.IsEmpty();
        hive.Close();
        // kRegOnlyIfEmpty makes DeleteKey check again, so a key that gained content in the
        // meantime is kept. The resulting kRegNotEmpty is not a failure here.
        if (ok && emptied) return hive.DeleteKey(subKey, options | kRegOnlyIfEmpty) != kRegFailed;
        return ok;
    });
}

bool RegistryKey::DeleteKeyForAllUsers(const wchar_t* subKey, unsigned options) {
    return ForEveryUser(
        [&](RegistryKey& hive) { return hive.DeleteKey(subKey, options) != kRegFailed; });
}

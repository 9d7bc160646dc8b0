/*
 * Writes a product's entry in the list of installed programs and builds or takes apart the
 * commands stored in it. WriteUninstallKey opens a single key and lends it to
 * WriteBackgroundValues, then to WriteCustomValue once per package value, so a helper that enters
 * a sub-key has to come back out. Custom values follow most built-in ones and replace those of the
 * same name. The result rests on reading UninstallString back at the end, not on the single
 * writes.
 */
#include "records/uninstall_key.h"

#include "package/product_flags.h"

#include "base/error_text.h"
#include "base/registry.h"

const wchar_t kUninstallKeyRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {

constexpr REGSAM kUninstallKeyAccess = 0x2000F;

// Custom value kinds.
constexpr uint32_t kCustomText = 1;
// Differs from plain text just in the registry type: the value is written with kRegExpandSz.
constexpr uint32_t kCustomExpandText = 2;
constexpr uint32_t kCustomNumber = 4;

const wchar16* W(const wchar_t* s) { return (const wchar16*)s; }

String Wide(const String& narrow, int codePage = -1) {
    String w;
    narrow.ToWide(w, codePage);
    return w;
}

// The number at the start of text, and the one right after its first dot.
bool VersionParts(const String& version, uint32_t* major, uint32_t* minor) {
    // "10.2.5" gives 10 and 2. Without a dot the outputs stay unset, so the caller may use them
    // only after true.
    int dot = version.FindChar('.');
    if (dot < 0) return false;
    int pos = 0;
    *major = (uint32_t)version.ParseInt(pos);
    pos = dot + 1;
    *minor = (uint32_t)version.ParseInt(pos);
    return true;
}

// Lets the 64-bit product flags be kept as text, since a registry number written with WriteInt
// holds 32 bits.
String Decimal(int64_t v) {
    String s;
    s.AppendInt(v);
    return s;
}

void WriteBackgroundValues(RegistryKey& key, const pkg::PackageSettings& s, const UninstallKeyInputs& in) {
    key.WriteString(L"DisplayTitle", (const wchar_t*)in.displayTitleW.WStr());
    key.WriteInt(L"TitleColor", s.titleColour);
    key.WriteDouble(L"TitleSize", s.titleSize);
    key.WriteInt(L"TopColor", s.topColour);
    // The key may be left from an earlier installation, so a single-colour background has to
    // remove the second colour, not just skip it.
    if (s.MonoColor()) key.DeleteValue(L"BottomColor");
    else key.WriteInt(L"BottomColor", s.bottomColour);
    key.WriteInt(L"MonoColor", s.MonoColor() ? 1 : 0);
    key.WriteInt(L"TitleShadow", s.titleShadow ? 1 : 0);
    key.WriteInt(L"TitlePosition", s.titlePosition);
    key.WriteString("TitleFont", s.titleFont.CStr());
    key.WriteString("TaskbarText", s.taskbarText.CStr());
    key.WriteString(L"CopyrightText", (const wchar_t*)s.copyrightText.WStr());
    key.WriteString("CopyrightFont", s.copyrightFont.CStr());
    key.WriteDouble(L"CopyrightSize", s.copyrightSize);
    String colour;
    uint32_t c = s.copyrightColour; // 0x00BBGGRR
    // Red sits in the lowest byte, so it is taken first: 0x00332211 becomes "112233".
    colour.Format("%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    key.WriteString("CopyrightColor", colour.CStr());
    key.WriteInt(L"CopyrightPos", s.copyrightPosition);

    // Both the flag and a picture are needed. Otherwise the three bitmap values are deleted, so
    // that none survives from an earlier installation with a picture.
    bool bitmap = (in.productFlags & pkg::kFlagBackgroundBitmap) && !s.backgroundPicture.IsEmpty();
    if (bitmap) {
        key.WriteInt(L"BitmapSize", s.bitmapSize);
        // The field is compared as signed: 0xFFFFFFFF means no value to store.
        if ((int32_t)s.bitmapTpi == -1) key.DeleteValue(L"BitmapTPI");
        else key.WriteInt(L"BitmapTPI", s.bitmapTpi);
        key.WriteInt(L"StretchMode", s.stretchMode);
    } else {
        key.DeleteValue(L"BitmapSize");
        key.DeleteValue(L"BitmapTPI");
        key.DeleteValue(L"StretchMode");
    }
}

// A name with a backslash names a sub-key (created when missing) and a value.
bool WriteCustomValue(RegistryKey& key, const pkg::UninstallValue& v, const UninstallKeyInputs& in) {
    String name = v.name, subKey;
    // Splits at the last backslash, so "A\B\Name" gives sub-key "A\B" and value "Name". A name
    // ending in a backslash leaves an empty value name, which is the sub-key's default value.
    int slash = name.FindLastChar('\\');
    if (slash >= 0) {
        subKey = name.Substr(0, slash);
        name = name.Substr(slash + 1);
        // OpenSub moves the caller's key object down into the sub-key. On failure it has not
        // moved, so this return needs no Close.
        if (!key.OpenSub((const wchar_t*)Wide(subKey).WStr(), kRegDefaultSecurity)) return false;
    }
    String nameW = Wide(name);
    const wchar_t* valueName = (const wchar_t*)nameW.WStr();
    bool ok;
    // Empty text removes the value, whatever its kind; just kRegFailed counts as an error.
    if (v.text.IsEmpty()) {
        ok = key.DeleteValue(valueName) != kRegFailed;
    } else if (v.kind == kCustomText || v.kind == kCustomExpandText || v.kind == kCustomNumber) {
        // The three known kinds are read as UTF-8 and have their variables expanded; another kind
        // takes the default conversion and is stored as it stands.
        String text = Wide(v.text, 65001);
        if (in.expandVariables) in.expandVariables(text);
        if (v.kind == kCustomNumber) {
            String narrow;
            text.ToNarrow(narrow);
            // Parsed after expansion, so a variable can supply the number. The cast keeps the low
            // 32 bits: 4294967297 is stored as 1.
            ok = key.WriteInt(valueName, (uint32_t)narrow.FindInt64());
        } else {
            ok = key.WriteString(valueName, (const wchar_t*)text.WStr(),
                                 v.kind == kCustomExpandText ? kRegExpandSz : 0);
        }
    } else {
        ok = key.WriteString(valueName, (const wchar_t*)Wide(v.text).WStr());
    }
    // Steps back to the uninstall key; without this the caller's next values would land in the
    // sub-key.
    if (slash >= 0) key.Close();
    return ok;
}

} // namespace

String UninstallStringW(const UninstallKeyInputs& in) {
    String s;
    s.AppendW(W(L"\""));
    s.AppendW(in.uninstallerPathW.WStr());
    s.AppendW(W(L"\" /u:\""));
    s.AppendW(Wide(in.keyName).WStr());
    s.AppendW(W(L"\""));
    return s;
}

String UninstallerOfCommandW(const String& commandW) {
    if (!commandW.StartsWithW(W(L"\""))) return String();
    int end = commandW.FindCharW('"', 1);
    if (end < 0) return String();
    return commandW.SubstrW(1, end - 1);
}

// Keeps the quoted path in front, as UninstallStringW does, so UninstallerOfCommandW can read
// either form.
String QuietUninstallStringW(const UninstallKeyInputs& in) {
    String s;
    s.AppendW(W(L"\""));
    s.AppendW(in.uninstallerPathW.WStr());
    s.AppendW(W(L"\" /a /u:\""));
    s.AppendW(Wide(in.keyName).WStr());
    s.AppendW(W(L"\""));
    return s;
}

bool WriteUninstallKey(const pkg::PackageSettings& s, const UninstallKeyInputs& in, String& failures,
                       String* errorText) {
    // An empty name would open the list of installed programs itself.
    if (in.keyName.IsEmpty()) {
        if (errorText) *errorText = ErrorTextA(ERROR_INVALID_NAME);
        return false;
    }
    String path;
    path.AppendW(W(kUninstallKeyRoot));
    path.AppendW(W(L"\\"));
    path.AppendW(Wide(in.keyName).WStr());
    RegistryKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, (const wchar_t*)path.WStr(), kRegDefaultSecurity, kUninstallKeyAccess)) {
        if (errorText) *errorText = ErrorTextA(GetLastError());
        return false;
    }
    const unsigned kEmptyDeletes = kRegEmptyDeletes;
    String uninstallString = UninstallStringW(in);
    // A failed write just notes the error text here; the read-back at the end decides the result.
    if (!key.WriteString(L"UninstallString", (const wchar_t*)uninstallString.WStr()) && errorText) {
        *errorText = ErrorTextA(GetLastError());
    }
    key.WriteString(L"QuietUninstallString", (const wchar_t*)QuietUninstallStringW(in).WStr());
    key.WriteString("DisplayName", in.productNameA.CStr());
    key.WriteString(L"InstallSource", (const wchar_t*)in.installSourceW.WStr());
    key.WriteString("Publisher", s.publisher.CStr(), kEmptyDeletes);
    key.WriteInt(L"Bitness", s.bitness);
    key.WriteString("DisplayVersion", in.versionA.CStr(), kEmptyDeletes);
    key.WriteString("NoDowngradeBelow", s.noDowngradeBelow.CStr(), kEmptyDeletes);
    if (!in.productIconPathW.IsEmpty()) key.WriteString(L"DisplayIcon", (const wchar_t*)in.productIconPathW.WStr());
    uint32_t major, minor;
    if (VersionParts(in.versionA, &major, &minor)) {
        key.WriteInt(L"VersionMajor", major);
        key.WriteInt(L"VersionMinor", minor);
    }
    key.WriteString("ProductRegistry", s.productRegistryKey.CStr(), kEmptyDeletes);
    key.WriteString(L"ProductStartMenu", (const wchar_t*)in.startMenuFolderW.WStr(), kEmptyDeletes);
    key.WriteString("SharedPath", in.sharedDirA.CStr(), kEmptyDeletes);
    key.WriteString("ProductFonts", in.fontsA.CStr(), kEmptyDeletes);
    key.WriteString("ProductFlags", Decimal((int64_t)in.productFlags).CStr());
    key.WriteString("ProductFlags2", Decimal(in.productFlags2).CStr());
    key.WriteString("UninstallBatch1", s.uninstallBatch1.CStr(), kEmptyDeletes);
    key.WriteString("UninstallBatch2", s.uninstallBatch2.CStr(), kEmptyDeletes);
    key.WriteString("SharedFiles", in.sharedFilesA.CStr(), kEmptyDeletes);
    key.WriteString("UninstallSubdir", s.uninstallSubfolder.CStr(), kEmptyDeletes);
    key.WriteInt(L"ShortcutMode", s.shortcutMode, kEmptyDeletes);
    key.WriteString("NotifyURL", s.notifyUninstall.CStr(), kEmptyDeletes);
    // Whole kilobytes, rounded down: 1536000 bytes give 1500, while 1023 give 0 and delete the
    // value. The upper bound keeps the cast to 32 bits from losing digits.
    uint64_t kilobytes = in.requiredSpace / 1024;
    if (kilobytes >= 1 && kilobytes <= 0xFFFFFFFFull) key.WriteInt(L"EstimatedSize", (uint32_t)kilobytes);
    else key.DeleteValue(L"EstimatedSize");
    WriteBackgroundValues(key, s, in);
    // Runs in the package's order. A failure is reported and the loop goes on, without changing
    // the result by itself.
    for (int i = 0; i < s.uninstallValues.Count(); i++) {
        const pkg::UninstallValue& v = s.uninstallValues[i];
        if (!WriteCustomValue(key, v, in)) {
            failures.AppendFormat("Failed to save data in registry key \"%s\": %s\r\n", v.name.CStr(),
                                  ErrorTextA(GetLastError()).CStr());
        }
    }
    // Written after the custom values, so a custom InstallLocation or InstallDate in this key is
    // overwritten.
    key.WriteString(L"InstallLocation", (const wchar_t*)in.installDirW.WStr());
    key.WriteString("InstallDate", in.installDate.CStr());

    // A custom value that replaced UninstallString also shows up here, as a mismatch and a false
    // result.
    String readBack = key.ReadString(L"UninstallString", L"");
    return readBack.Equals(uninstallString);
}

#include "base/path.h"

namespace path {

namespace {

const wchar16 kBackslash = '\\';

bool IsLetter(wchar16 c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

wchar16 Upper(wchar16 c) {
    return (c >= 'a' && c <= 'z') ? (wchar16)(c - 32) : c;
}

// Index of the last '\' in [0, end), -1 when none.
int LastSlashBefore(const String& s, int end) {
    for (int i = end - 1; i >= 0; i--) {
        if (s.AtW(i) == kBackslash) {
            return i;
        }
    }
    return -1;
}

// The folder part stops at the first ';' outside double quotes: a path
// followed by arguments or further paths.
int FolderLimit(const String& s) {
    bool quoted = false;
    for (int i = 0; i < s.WLen(); i++) {
        wchar16 c = s.AtW(i);
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            // In "a;b"\c;d the first ';' is inside the quotes, so the limit is the second one, at
            // 7.
            return i;
        }
    }
    return s.WLen();
}

bool IsHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendUtf8(String& out, unsigned cp) {
    char b[4];
    int n;
    if (cp < 0x80) {
        b[0] = (char)cp;
        n = 1;
    } else if (cp < 0x800) {
        b[0] = (char)(0xC0 | (cp >> 6));
        b[1] = (char)(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        b[0] = (char)(0xE0 | (cp >> 12));
        b[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
        b[2] = (char)(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = (char)(0xF0 | (cp >> 18));
        b[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
        b[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
        b[3] = (char)(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.Append(b, n);
}

// The sequence at p (n bytes left): its code point and length, or 0 for a
// byte that starts no sequence of the shortest form.
int ReadUtf8(const unsigned char* p, int n, unsigned* cp) {
    static const unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    int len = p[0] < 0x80 ? 1 : p[0] >= 0xC2 && p[0] < 0xE0 ? 2 : p[0] >= 0xE0 && p[0] < 0xF0 ? 3
              : p[0] >= 0xF0 && p[0] < 0xF5 ? 4 : 0;
    if (len == 0 || len > n) return 0;
    unsigned v = len == 1 ? p[0] : p[0] & (0x7F >> len);
    for (int i = 1; i < len; i++) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = (v << 6) | (p[i] & 0x3F);
    }
    if (v < kMin[len] || v > 0x10FFFF) return 0;
    *cp = v;
    return len;
}

// The narrow form of an operation works on the wide path and converts back,
// in the '|' UTF-8 form when any input had it.
struct Narrow {
    bool utf8 = false;
    String Wide(const String& narrow) {
        if (narrow.At(0) == '|') {
            utf8 = true;
        }
        return NarrowToWide(narrow);
    }
    String Back(const String& wide) const {
        String out;
        if (wide.IsEmpty()) {
            return out;
        }
        if (utf8) {
            out = Utf8Form(wide);
            out.Prepend("|", 1);
        } else {
            wide.ToNarrow(out, -1, "?");
        }
        return out;
    }
};

// "C:\a" has root length 3, "\\srv" 2 and "\a" 1; "C:a" and "a" have 0.
int RootLength(const String& s) {
    if (s.AtW(0) == kBackslash && s.AtW(1) == kBackslash) {
        return 2;
    }
    if (s.AtW(1) == ':' && s.AtW(2) == kBackslash) {
        return 3;
    }
    return s.AtW(0) == kBackslash ? 1 : 0;
}

} // namespace

String WideToNarrow(const String& wide, int codePage) {
    String out;
    if (wide.IsAsciiW()) {
        out.SetLen(wide.WLen());
        for (int i = 0; i < wide.WLen(); i++) {
            out.SetAt(i, (char)wide.AtW(i));
        }
        return out;
    }
    if (codePage != kNoCodePage) {
        String back;
        if (wide.ToNarrow(out, codePage, "?") && out.ToWide(back, codePage) && back == wide) {
            return out;
        }
    }
    out = Utf8Form(wide);
    out.Prepend("|", 1);
    return out;
}

String NarrowToWide(const String& narrow, int codePage) {
    String out;
    if (narrow.At(0) == '|') {
        out = FromUtf8Form(narrow.Substr(1));
    } else {
        narrow.ToWide(out, codePage);
    }
    return out;
}

String Utf8Form(const String& wide) {
    String out;
    const int n = wide.WLen();
    for (int i = 0; i < n; i++) {
        unsigned u = wide.AtW(i);
        if (IsHighSurrogate(u) && i + 1 < n && IsLowSurrogate(wide.AtW(i + 1))) {
            u = 0x10000 + ((u - 0xD800) << 10) + (wide.AtW(i + 1) - 0xDC00);
            i++;
        }
        AppendUtf8(out, u);  // a lone surrogate as its own three bytes
    }
    return out;
}

String FromUtf8Form(const String& bytes) {
    String out;
    const unsigned char* p = (const unsigned char*)bytes.CStr();
    const int n = bytes.Len();
    for (int i = 0; i < n;) {
        unsigned cp = 0;
        int len = ReadUtf8(p + i, n - i, &cp);
        if (len == 0) {
            out.AppendCharW(0xFFFD);
            i++;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            out.AppendCharW((wchar16)(0xD800 + ((cp - 0x10000) >> 10)));
            out.AppendCharW((wchar16)(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.AppendCharW((wchar16)cp);
        }
    }
    return out;
}

String JoinW(const String& folder, const String& name) {
    if (folder.IsEmpty()) {
        return name;
    }
    if (name.IsEmpty()) {
        return folder;
    }
    String out(folder);
    wchar16 last = folder.AtW(folder.WLen() - 1);
    if (name.AtW(0) == kBackslash) {
        if (last == kBackslash) {
            out.RemoveLastW(1);
        }
    } else if (last != kBackslash && last != ':') {
        out.AppendCharW(kBackslash);
    }
    out.Append(name);
    return out;
}

String JoinW(const String& folder, const String& sub, const String& name) {
    return JoinW(JoinW(folder, sub), name);
}

String FolderW(const String& path) {
    int limit = FolderLimit(path);
    int sep = LastSlashBefore(path, limit);
    if (sep < 0) {
        int colon = path.FindCharW(':');
        sep = (colon >= 0 && colon < limit) ? colon : -1;
    }
    if (sep < 0) {
        return String();
    }
    bool driveColon = sep == 1 && path.AtW(1) == ':';
    bool rootSlash = sep == 2 && path.AtW(1) == ':' && path.AtW(2) == kBackslash;
    // A separator that belongs to the root is kept: "C:\a" gives "C:\" and "C:a" gives "C:", but
    // "C:\dir\a" gives "C:\dir".
    return path.SubstrW(0, (driveColon || rootSlash) ? sep + 1 : sep);
}

String FolderWithSlashW(const String& path) {
    String folder = FolderW(path);
    if (!folder.IsEmpty()) {
        wchar16 last = folder.AtW(folder.WLen() - 1);
        if (last != ':' && last != kBackslash) {
            folder.AppendCharW(kBackslash);
        }
    }
    return folder;
}

// Unlike FolderW this does not stop at ';', so the two results need not add up to the path:
// "a;b\c" has the name "c" but an empty folder.
String NameW(const String& path) {
    int sep = path.FindLastCharW(kBackslash);
    if (sep < 0) {
        sep = path.FindCharW(':');
    }
    return sep < 0 ? path : path.SubstrW(sep + 1);
}

int ExtensionPosW(const String& path) {
    int dot = path.FindLastCharW('.');
    // With neither a dot nor a '\' both sides are -1 and so is the result. In "a.b\c" the dot at 1
    // lies before the '\' at 3 and belongs to a folder name. A leading dot, as in ".x", gives 0
    // and counts as an extension.
    return dot > path.FindLastCharW(kBackslash) ? dot : -1;
}

String RemoveExtensionW(const String& path) {
    int dot = ExtensionPosW(path);
    return dot < 0 ? path : path.SubstrW(0, dot);
}

String ReplaceExtensionW(const String& path, const String& extension) {
    String out = RemoveExtensionW(path);
    if (!extension.IsEmpty()) {
        if (extension.AtW(0) != '.') {
            out.AppendCharW('.');
        }
        out.Append(extension);
    }
    return out;
}

String AddExtensionW(const String& path, const String& extension) {
    return ExtensionPosW(path) < 0 ? ReplaceExtensionW(path, extension) : path;
}

void SplitExtensionW(const String& path, String* name, String* extension) {
    int dot = ExtensionPosW(path);
    // Both parts are copied out before either output is written, so name or extension may point at
    // path itself.
    String stem = dot < 0 ? path : path.SubstrW(0, dot);
    String ext = dot < 0 ? String() : path.SubstrW(dot + 1);
    if (name) {
        name->TakeOver(stem);
    }
    if (extension) {
        extension->TakeOver(ext);
    }
}

String RemoveLastPartW(const String& path) {
    int sep = path.FindLastCharW(kBackslash);
    if (sep < 0) {
        sep = path.FindCharW(':');
    }
    return path.SubstrW(0, sep + 1);
}

bool ParentW(const String& path, String& parent) {
    String s(path);
    int n = s.WLen();
    // The '\' of "C:\" is part of the root and must stay, or RootLength would no longer recognise
    // it. Otherwise one final '\' is dropped, so "C:\a\" is treated like "C:\a".
    bool driveRoot = n == 3 && s.AtW(1) == ':';
    if (n > 1 && s.AtW(n - 1) == kBackslash && !driveRoot) {
        s.RemoveLastW(1);
    }
    int root = RootLength(s);
    int sep = LastSlashBefore(s, s.WLen());
    // A separator inside the root is no place to cut. "C:\a\b" has root length 3 and its last '\'
    // at 4, giving "C:\a".
    if (sep >= root && sep > 0) {
        parent = s.SubstrW(0, sep);
        return true;
    }
    // The last separator lies within the root, so the whole root is the parent: "C:\a" gives
    // "C:\". "C:\" itself is no longer than its root and fails.
    if (root > 0 && s.WLen() > root) {
        parent = s.SubstrW(0, root);
        return true;
    }
    return false;
}

wchar16 DriveLetterW(const String& path, wchar16 otherwise) {
    int i = path.AtW(0) == '|' ? 1 : 0;
    if (IsLetter(path.AtW(i)) && path.AtW(i + 1) == ':') {
        return Upper(path.AtW(i));
    }
    return otherwise;
}

bool IsAbsoluteW(const String& path) {
    int i = 0;
    while (path.AtW(i) == ' ' || path.AtW(i) == '\t') {
        i++;
    }
    if (path.AtW(i) == '|') {
        i++;
    }
    if (path.AtW(i) == kBackslash && path.AtW(i + 1) == kBackslash) {
        return true;
    }
    return IsLetter(path.AtW(i)) && path.AtW(i + 1) == ':' && path.AtW(i + 2) == kBackslash;
}

// Works on trimmed copies and writes result only on success. Leading "..\" steps are used up first
// by shortening the base; the remaining text is then completed by how it starts: a '\' takes the
// base's drive, a text without a drive takes the whole base, "X:name" takes the base's folders,
// and "X:\name" stays as it is.
bool CompleteW(const String& relative, const String& baseFolder, String& result, int options) {
    String p(relative);
    String base(baseFolder);
    p.TrimW();
    base.TrimW();
    if (p.IsEmpty() || base.IsEmpty()) {
        return false;
    }
    if (!(options & kCompleteAnyBase) && base.AtW(0) != kBackslash && !IsAbsoluteW(base)) {
        return false;
    }
    if (p.StartsWithW(WSTR("\\\\"))) {
        result = p;
        return true;
    }
    String up;
    // "..\x" against "C:\a\b" leaves "x" and "C:\a". Once the base has no parent the loop stops,
    // and any further "..\" stays in the text.
    while (p.StartsWithW(WSTR("..\\")) && ParentW(base, up)) {
        p.RemoveFirstW(3);
        base = up;
    }
    if (p.AtW(0) == kBackslash) {
        if (base.AtW(1) != ':') {
            return false;
        }
        p.PrependW(base.WStr(), 2);
    } else if (p.AtW(1) != ':') {
        p = JoinW(base, p);
    } else if (p.AtW(2) != kBackslash) {
        // "X:name": relative to the base's folder on drive X.
        String rest = base.AtW(1) == ':' ? base.SubstrW(2) : base;
        // An empty rest becomes "\" here, so the next test has a last character to read.
        if (rest.AtW(0) != kBackslash) {
            rest.PrependW(WSTR("\\"), 1);
        }
        if (rest.AtW(rest.WLen() - 1) != kBackslash) {
            rest.AppendCharW(kBackslash);
        }
        // For "D:x" against "C:\a", rest is now "\a\" and the result "D:\a\x".
        p.InsertW(2, rest.WStr(), rest.WLen());
    }
    result.TakeOver(p);
    return true;
}

String WithNumberW(const String& path, int n) {
    String stem;
    String ext;
    int dot = ExtensionPosW(path);
    stem = dot < 0 ? path : path.SubstrW(0, dot);
    ext = dot < 0 ? String() : path.SubstrW(dot);
    int len = stem.WLen();
    if (len >= 3 && stem.AtW(len - 1) == ')') {
        int open = len - 2;
        while (open >= 0 && stem.AtW(open) >= '0' && stem.AtW(open) <= '9') {
            open--;
        }
        // At least one digit is required: "a(7)" is cut to "a", while "a()" keeps its parentheses
        // and gets the number after them.
        if (open >= 0 && open < len - 2 && stem.AtW(open) == '(') {
            stem.SetLenW(open);
        }
    }
    stem.AppendFormatW(WSTR("(%d)"), n);
    stem.Append(ext);
    return stem;
}

bool IsValidNameW(const String& name, int options) {
    static const wchar16* const kForbidden[] = {
        WSTR("/\"<>|*?;:"),  // default
        WSTR("/\"<>|?:;:"),  // '*' allowed
        WSTR("/\"<>|:;:"),   // '*' and '?' allowed
    };
    String s(name);
    if (options & kNameTrim) {
        s.TrimW();
    }
    if (s.IsEmpty()) {
        return false;
    }
    // The quote is itself a forbidden character, so an enclosing pair has to come off before the
    // scan.
    s.RemoveEnclosingW('"', '"');
    if (s.IsEmpty()) {
        return false;
    }
    int start = 0;
    if (s.AtW(1) == ':') {
        if (!IsLetter(s.AtW(0))) {
            return false;
        }
        // The ':' of a drive prefix would fail the scan, so it starts behind the prefix; a ':'
        // further on is refused.
        start = 2;
    }
    const wchar16* forbidden = kForbidden[(options & kNameAllowWildcards) ? 2
                                          : (options & kNameAllowStar)   ? 1
                                                                         : 0];
    for (int i = start; i < s.WLen(); i++) {
        wchar16 c = s.AtW(i);
        for (const wchar16* f = forbidden; *f; f++) {
            if (c == *f) {
                return false;
            }
        }
        // A double '\' is accepted only at the very start, as in "\\srv\a"; "a\\b" and "C:\\a"
        // fail.
        if (c == kBackslash && i > 0 && s.AtW(i + 1) == kBackslash) {
            return false;
        }
    }
    return true;
}

// --- Narrow forms ------------------------------------------------------------

String Join(const String& folder, const String& name) {
    Narrow n;
    String f = n.Wide(folder);
    return n.Back(JoinW(f, n.Wide(name)));
}

String Join(const String& folder, const String& sub, const String& name) {
    return Join(Join(folder, sub), name);
}

String Folder(const String& path) {
    Narrow n;
    return n.Back(FolderW(n.Wide(path)));
}

String FolderWithSlash(const String& path) {
    Narrow n;
    return n.Back(FolderWithSlashW(n.Wide(path)));
}

String Name(const String& path) {
    Narrow n;
    return n.Back(NameW(n.Wide(path)));
}

int ExtensionPos(const String& path) {
    // Found in the wide form: a trail byte of a double-byte code page may
    // equal a backslash.
    Narrow n;
    String wide = n.Wide(path);
    int dot = ExtensionPosW(wide);
    if (dot <= 0) {
        // Back gives an empty prefix no '|', so the mark is counted here: in "|.x" the dot is at
        // 1.
        return dot < 0 ? -1 : (n.utf8 ? 1 : 0);
    }
    // Converting the prefix back measures it in narrow units, mark included. If one letter taking
    // two UTF-8 bytes precedes the dot, wide position 1 becomes narrow position 3.
    return n.Back(wide.SubstrW(0, dot)).Len();
}

String RemoveExtension(const String& path) {
    Narrow n;
    return n.Back(RemoveExtensionW(n.Wide(path)));
}

String ReplaceExtension(const String& path, const String& extension) {
    Narrow n;
    String p = n.Wide(path);
    return n.Back(ReplaceExtensionW(p, n.Wide(extension)));
}

String AddExtension(const String& path, const String& extension) {
    Narrow n;
    String p = n.Wide(path);
    return n.Back(AddExtensionW(p, n.Wide(extension)));
}

void SplitExtension(const String& path, String* name, String* extension) {
    Narrow n;
    String stem;
    String ext;
    SplitExtensionW(n.Wide(path), &stem, &ext);
    if (name) {
        *name = n.Back(stem);
    }
    if (extension) {
        *extension = n.Back(ext);
    }
}

String RemoveLastPart(const String& path) {
    Narrow n;
    return n.Back(RemoveLastPartW(n.Wide(path)));
}

bool Parent(const String& path, String& parent) {
    Narrow n;
    String wide;
    if (!ParentW(n.Wide(path), wide)) {
        return false;
    }
    parent = n.Back(wide);
    return true;
}

char DriveLetter(const String& path, char otherwise) {
    // Going through unsigned char keeps a value above 127 from being sign-extended into a
    // different wide character.
    return (char)DriveLetterW(NarrowToWide(path), (wchar16)(unsigned char)otherwise);
}

bool IsAbsolute(const String& path) {
    return IsAbsoluteW(NarrowToWide(path));
}

bool Complete(const String& relative, const String& base, String& result, int options) {
    Narrow n;
    String r = n.Wide(relative);
    String wide;
    if (!CompleteW(r, n.Wide(base), wide, options)) {
        return false;
    }
    result = n.Back(wide);
    return true;
}

String WithNumber(const String& path, int n) {
    Narrow narrow;
    return narrow.Back(WithNumberW(narrow.Wide(path), n));
}

} // namespace path

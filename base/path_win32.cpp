#include "base/path.h"

#include "base/file_ops.h"

#include <windows.h>

namespace path {

namespace {

typedef DWORD(WINAPI* PathFormFn)(LPCWSTR, LPWSTR, DWORD);

String AskForm(PathFormFn ask, const String& path) {
    DWORD size = (DWORD)(path.WLen() * 2 > MAX_PATH ? path.WLen() * 2 : MAX_PATH);
    String out;
    // When the buffer is too small the call returns the size it needs, terminator included, and
    // the second round uses that. On success n leaves out the terminator and is below size.
    for (int round = 0; round < 2; round++) {
        out.SetLenW((int)size);
        DWORD n = ask(path.WStr(), out.WData(), size);
        if (n == 0) {
            return path;
        }
        if (n < size) {
            out.SetLenW((int)n);
            return out;
        }
        size = n + 1;
    }
    return path;
}

// Trailing "(n)" of a name without its extension, 0 when there is none.
int TrailingNumber(const String& stem) {
    int len = stem.WLen();
    if (len < 3 || stem.AtW(len - 1) != ')') {
        return 0;
    }
    int open = len - 2;
    while (open >= 0 && stem.AtW(open) >= '0' && stem.AtW(open) <= '9') {
        open--;
    }
    // "a(12)" gives 12, while "a()" has no digit and gives 0.
    if (open < 0 || open == len - 2 || stem.AtW(open) != '(') {
        return 0;
    }
    int index = open + 1;
    return stem.ParseIntW(index);
}

bool NameTaken(const String& path) {
    return GetFileAttributesW(path.WStr()) != INVALID_FILE_ATTRIBUTES || file::ExistsW(path);
}

} // namespace

String LongNameW(const String& path) {
    return AskForm(GetLongPathNameW, path);
}

String ComparableFolderW(const String& folder) {
    // Only a short name, which always holds a '~', spells a folder other than
    // its long name; asking the system opens and lists every parent.
    String path = folder.FindCharW('~') < 0 ? folder : LongNameW(folder);
    path.ReplaceCharW('/', '\\');
    while (path.WLen() > 3 && path.EndsWithW(WSTR("\\"))) path.RemoveLastW(1);
    return path;
}

String ShortNameW(const String& path) {
    return AskForm(GetShortPathNameW, path);
}

String ExpandEnvironmentW(const String& path) {
    const DWORD kBuffer = 32000;
    String out;
    out.SetLenW((int)kBuffer);
    DWORD n = ExpandEnvironmentStringsW(path.WStr(), out.WData(), kBuffer - 1);
    if (n == 0 || n > kBuffer - 1) {
        return path;
    }
    out.SetLenW((int)n - 1);  // n counts the terminator
    return out;
}

String MakeUniqueW(const String& path) {
    if (!NameTaken(path)) {
        return path;
    }
    int n = TrailingNumber(RemoveExtensionW(path));
    for (;;) {
        String candidate = WithNumberW(path, ++n);
        // The second test ends the search at the largest int, returning that candidate even when
        // its name is taken.
        if (!NameTaken(candidate) || n == 0x7FFFFFFF) {
            return candidate;
        }
    }
}

String LongName(const String& p) { return WideToNarrow(LongNameW(NarrowToWide(p))); }
String ShortName(const String& p) { return WideToNarrow(ShortNameW(NarrowToWide(p))); }
String MakeUnique(const String& p) { return WideToNarrow(MakeUniqueW(NarrowToWide(p))); }

String ExpandEnvironment(const String& p) {
    bool utf8 = p.At(0) == '|';
    String wide = ExpandEnvironmentW(NarrowToWide(p));
    if (!utf8) {
        return WideToNarrow(wide);
    }
    String out = Utf8Form(wide);
    out.Prepend("|", 1);
    return out;
}

} // namespace path

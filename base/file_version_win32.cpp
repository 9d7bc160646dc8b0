/*
 * Reads the FileVersion string from a program's version resource through three functions fetched
 * from version.dll at run time. The resource is loaded as one block, its translation table picks
 * the language, and the string found under that language is narrowed, cleaned and optionally
 * padded. Every failure on the way ends in an empty string.
 */
#include "base/file_version.h"

#include "base/dll.h"
#include "base/path.h"

#include <windows.h>

namespace {

typedef DWORD(WINAPI* GetSizeFn)(LPCWSTR, LPDWORD);
typedef BOOL(WINAPI* GetInfoFn)(LPCWSTR, DWORD, DWORD, LPVOID);
typedef BOOL(WINAPI* QueryFn)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

} // namespace

namespace file {

String VersionTextW(const String& path, bool padded) {
    // version.dll is not linked: like every optional DLL it comes from System32.
    GetSizeFn getSize = SystemFunction<GetSizeFn>(L"version.dll", "GetFileVersionInfoSizeW");
    GetInfoFn getInfo = SystemFunction<GetInfoFn>(L"version.dll", "GetFileVersionInfoW");
    QueryFn query = SystemFunction<QueryFn>(L"version.dll", "VerQueryValueW");
    if (!getSize || !getInfo || !query) {
        return String();
    }
    DWORD handle = 0;
    DWORD size = getSize(path.WStr(), &handle);
    if (size == 0) {
        return String();
    }
    // The String serves as a raw byte buffer here. VerQueryValueW returns pointers into it, so it
    // must outlive pair and value.
    String block;
    block.SetLenExact((int)size);
    if (!getInfo(path.WStr(), 0, size, block.Data())) {
        return String();
    }
    // The first language and code page pair; US English, Windows Latin 1
    // when the resource has no table.
    unsigned language = 0x0409, codePage = 1252;
    WORD* pair = nullptr;
    UINT pairBytes = 0;
    if (query(block.Data(), L"\\VarFileInfo\\Translation", (void**)&pair, &pairBytes) &&
        pair && pairBytes >= 4) {
        language = pair[0];
        codePage = pair[1];
    }
    // Both numbers go in as four hex digits: 0x0409 and 1252 (0x04E4) give
    // \StringFileInfo\040904E4\FileVersion.
    String valuePath;
    valuePath.FormatW(L"\\StringFileInfo\\%04X%04X\\FileVersion", language, codePage);
    wchar_t* value = nullptr;
    UINT count = 0;
    if (!query(block.Data(), valuePath.WStr(), (void**)&value, &count) || !value) {
        return String();
    }
    String wide(value, (int)count);
    wide.SetLenW(WLen(wide.WStr()));  // without its terminating NUL
    String narrow;
    wide.ToNarrow(narrow, -1, "?");
    String text = CleanVersionText(narrow);
    return padded ? PadVersionText(text) : text;
}

String VersionText(const String& p, bool padded) {
    return VersionTextW(path::NarrowToWide(p), padded);
}

} // namespace file

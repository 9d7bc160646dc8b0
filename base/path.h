#pragma once

// Paths are String values: wide forms (suffix W) hold UTF-16, narrow forms
// hold a narrow path. A narrow path is ANSI text, or '|' followed by UTF-8
// when the ANSI code page cannot hold the path; every narrow operation keeps
// the '|' form in its result when an input had it. '\' separates folders, a
// ':' after a drive letter ends the drive part, "\\" opens a network path.
// These functions only look at the text; base/path_win32.cpp asks the system.

#include "base/fr_core.h"

namespace path {

// Code page argument of WideToNarrow: no code page, so anything but pure
// ASCII becomes the '|' UTF-8 form.
constexpr int kNoCodePage = -2;

// Wide to narrow path: pure ASCII byte for byte; else the code page (-1: ANSI)
// when it holds the path losslessly; else '|' + UTF-8.
String WideToNarrow(const String& wide, int codePage = -1);
// Narrow to wide path: a leading '|' means UTF-8, otherwise the code page.
String NarrowToWide(const String& narrow, int codePage = -1);

// The bytes after the '|': UTF-8, where a lone surrogate (which a file name
// may hold) is written as its own three bytes, so that every UTF-16 name
// comes back whole instead of as U+FFFD, which names another file.
String Utf8Form(const String& wide);
String FromUtf8Form(const String& bytes);

// folder + name: either empty gives the other; a name starting with '\'
// loses the folder's trailing '\'; otherwise '\' is added unless the folder
// ends with '\' or ':'.
String Join(const String& folder, const String& name);
String JoinW(const String& folder, const String& name);
String Join(const String& folder, const String& sub, const String& name);
String JoinW(const String& folder, const String& sub, const String& name);

// The text before the last '\' (before the first unquoted ';'), or else
// before the first ':'; the separator is kept for "C:\" and "C:".
String Folder(const String& path);
String FolderW(const String& path);
// The folder part with a trailing '\' (none after a drive's ':', none on an
// empty folder).
String FolderWithSlash(const String& path);
String FolderWithSlashW(const String& path);
// The text after the last '\', or after the first ':', or the whole path.
String Name(const String& path);
String NameW(const String& path);

// Position of the last '.' after the last '\', -1 when there is none.
int ExtensionPos(const String& path);
int ExtensionPosW(const String& path);
String RemoveExtension(const String& path);
String RemoveExtensionW(const String& path);
// A '.' is put before the new extension when it has none; an empty extension
// removes the old one.
String ReplaceExtension(const String& path, const String& extension);
String ReplaceExtensionW(const String& path, const String& extension);
// Adds the extension only when the path has none.
String AddExtension(const String& path, const String& extension);
String AddExtensionW(const String& path, const String& extension);
// name without and extension without the dot; either may be null.
void SplitExtension(const String& path, String* name, String* extension);
void SplitExtensionW(const String& path, String* name, String* extension);
// Keeps the text up to and including the last separator.
String RemoveLastPart(const String& path);
String RemoveLastPartW(const String& path);

// The parent folder; false (parent untouched) for a root or a bare name.
bool Parent(const String& path, String& parent);
bool ParentW(const String& path, String& parent);

// The drive letter in upper case, or `otherwise`.
char DriveLetter(const String& path, char otherwise = 0);
wchar16 DriveLetterW(const String& path, wchar16 otherwise = 0);

// After leading blanks and an optional '|': "\\..." or "X:\...".
bool IsAbsolute(const String& path);
bool IsAbsoluteW(const String& path);

// Option of Complete: the base need not be absolute.
constexpr int kCompleteAnyBase = 0x1;
// Completes a relative path against a base folder ("..\" climbs the base).
// False when the path or base is empty, the base is not absolute (unless
// kCompleteAnyBase) or a rooted path meets a base without a drive.
bool Complete(const String& relative, const String& base, String& result, int options = 0);
bool CompleteW(const String& relative, const String& base, String& result, int options = 0);

// "name(n).ext": a number already in parentheses at the end of the name is
// replaced, otherwise "(n)" is added before the extension.
String WithNumber(const String& path, int n);
String WithNumberW(const String& path, int n);

// Name validation options and the check itself (wide).
enum NameOptions : int {
    kNameAllowStar = 0x1,
    kNameAllowWildcards = 0x2,  // '*' and '?'
    kNameTrim = 0x4,            // trim blanks and line breaks first
};
bool IsValidNameW(const String& name, int options = 0);

#ifdef _WIN32
// --- Asking the system (path_win32.cpp) ---------------------------------

// The long and the short (8.3) form; the path unchanged when the system has
// none (for instance when it does not exist).
String LongName(const String& path);
String LongNameW(const String& path);
// A folder in the form two spellings of it compare equal in (ignoring case):
// its long name, trailing backslashes cut except a drive root's.
String ComparableFolderW(const String& folder);
String ShortName(const String& path);
String ShortNameW(const String& path);
// %VARIABLE% expansion by the system, at most 31,999 characters.
String ExpandEnvironment(const String& path);
String ExpandEnvironmentW(const String& path);
// The path itself when no file or folder of that name exists, else the first
// free "name(n).ext" (n counting on from a number the name already has).
String MakeUnique(const String& path);
String MakeUniqueW(const String& path);
#endif

} // namespace path

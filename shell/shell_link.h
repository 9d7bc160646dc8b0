#pragma once

// One shell link (.lnk) through the shell's link object.

#include "base/fr_core.h"

constexpr unsigned kLinkAllUsers = 0x1;   // the link lies in a folder of all users
constexpr unsigned kLinkMinimised = 0x2;  // shows minimised without activating
constexpr unsigned kLinkMaximised = 0x4;

// Saves a link at linkPath (".lnk" added when missing; its folder made with
// the missing parents) to target with the arguments, working folder (trimmed;
// a trailing backslash dropped, a bare "X:" given one), icon (empty: the
// target's own) at index 0, the show command of flags and the description
// (the tip the shell shows; none when empty). All texts UTF-16. True when
// saved; otherwise the last error says why.
bool MakeShellLink(const String& linkPath, const String& target, const String& arguments,
                   const String& workingFolder, const String& icon, unsigned flags,
                   const String& description);

// linkPath with ".lnk" when it lacks it (UTF-16).
String LinkFilePath(const String& linkPath);

// Asks the shell to carry out verb ("taskbarpin", "taskbarunpin") on the
// file; true when the shell reports success.
bool ShellVerb(const String& path, const wchar_t* verb);

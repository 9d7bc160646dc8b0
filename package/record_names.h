#pragma once

// Names a file record may not use, whoever built the package: a ".." part
// would climb out of the record's folder, and a device name (CON, NUL,
// COM1.log, ...) is no file at all: writing it feeds a device, and the
// uninstaller can never delete it, so the product would stay registered
// for good.

#include "base/string.h"

// True when a backslash-separated name has a ".." part (allowDotDot false)
// or a part that is a device name, with or without an extension.
bool HasForbiddenPart(const String& name, bool allowDotDot);

// True for a name that stays in the folder it is joined to: not empty, no
// folder part, drive or stream (\ / :), none of the characters Windows
// refuses in a name, no trailing dot or space (Windows drops them, and the
// name would then be another file's), not "." or "..", not a device. The
// narrow form's leading "|" (UTF-8 follows) is allowed.
bool IsPlainFileName(const String& name);

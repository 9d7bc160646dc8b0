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

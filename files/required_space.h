#pragma once

// The space the package needs on the drive that receives the installation.

#include <stdint.h>

#include "base/fr_core.h"

// Bytes the package needs on the drive of path: the uninstaller image, every
// file rounded up to whole clusters, and the package's extra space.
int64_t RequiredSpace(const String& path);

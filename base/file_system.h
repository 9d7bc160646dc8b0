#pragma once

// Files, paths and folders: the file layer's headers in one place, for
// base/fr_core.h.

#include "base/drive.h"
#include "base/file.h"
#include "base/file_error.h"
#include "base/file_ops.h"
#include "base/file_version.h"
#include "base/filespec.h"
#include "base/folder_listing.h"
#include "base/path.h"
#include "base/reboot_list.h"

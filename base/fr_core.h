#pragma once

// The base library's chief header: strings, containers, memory and fatal
// errors, and (added by their areas) files, paths, registry, folders,
// processes and dates. Threads and locks are in fr_thread.h.

#include "base/platform.h"
#include "base/memory.h"
#include "base/string.h"
#include "base/containers.h"
#include "base/wildcard.h"
#include "base/app_name.h"
#include "base/datetime.h"
#include "base/elapsed_time.h"
#include "base/number_words.h"
#include "base/sysinfo.h"
#include "base/file_system.h"

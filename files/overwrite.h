#pragma once

// The overwrite modes and freshness rules that decide, before anything is
// written, whether a file record may replace what is at its destination.
// Every "not installed" and "up to date" outcome is logged here.

#include "base/fr_core.h"
#include "package/file_record.h"

struct OverwriteDecision {
    bool install = false;  // go on to folder creation and the write
    bool existed = false;  // the freshness test found the destination (replacement allowed)
};

OverwriteDecision ApplyOverwriteRules(const pkg::FileRecord& record, const String& dest);

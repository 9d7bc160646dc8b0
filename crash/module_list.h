#pragma once

// The modules loaded in this process, in ascending order of base address.

#include <stdint.h>

#include "base/fr_core.h"

struct ProcessModule {
    String path;       // full path
    String baseName;
    uint32_t base = 0;
    uint32_t size = 0;
};
KH_STRUCT_NAME(ProcessModule)

// Tool help first, the process status functions when it is missing; false
// when neither gives a list.
bool ListProcessModules(Vector<ProcessModule>& modules);

// The module holding address, or null.
const ProcessModule* ModuleAt(const Vector<ProcessModule>& modules, uint32_t address);

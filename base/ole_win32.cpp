#include "base/ole.h"

#include <windows.h>
#include <ole2.h>

namespace {

bool gInitialized = false;

}  // namespace

void InitializeOle() {
    if (gInitialized) return;
    gInitialized = SUCCEEDED(OleInitialize(nullptr));
}

void UninitializeOle() {
    if (!gInitialized) return;
    gInitialized = false;
    OleUninitialize();
}

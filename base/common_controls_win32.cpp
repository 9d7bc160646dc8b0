/*
 * Looks up InitCommonControlsEx at run time and registers the requested classes; a failed
 * registration also gives false.
 */
#include "base/common_controls.h"

#include <commctrl.h>

#include "base/dll.h"

bool InitCommonControlClasses(DWORD classes) {
    auto init = SystemFunction<BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*)>(L"comctl32.dll", "InitCommonControlsEx");
    if (!init) return false;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), classes};
    return init(&controls) != FALSE;
}

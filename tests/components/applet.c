/* A control-panel applet with one entry that does nothing. */
#include <windows.h>
#include <cpl.h>

/* Answers the control panel's queries: initialisation succeeds, one entry is reported, and
   CPL_DYNAMIC_RES in its fields tells the system not to cache them; other messages return 0. */
__declspec(dllexport) LONG APIENTRY CPlApplet(HWND window, UINT message, LPARAM param1, LPARAM param2) {
    (void)window;
    (void)param1;
    switch (message) {
    case CPL_INIT: return TRUE;
    case CPL_GETCOUNT: return 1;
    case CPL_INQUIRE: {
        CPLINFO* info = (CPLINFO*)param2;
        info->idIcon = CPL_DYNAMIC_RES;
        info->idName = CPL_DYNAMIC_RES;
        info->idInfo = CPL_DYNAMIC_RES;
        info->lData = 0;
        return 0;
    }
    default: return 0;
    }
}

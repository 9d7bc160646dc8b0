/*
 * Hands all callers one shared run state, built on the first call.
 */
#include "package/install_run.h"

InstallRun& CurrentInstallRun() {
    static InstallRun run;
    return run;
}

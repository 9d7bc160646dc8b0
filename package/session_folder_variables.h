#pragma once

// The folder variables with the session's current values: the one place
// that knows which session field feeds which variable.

#include "package/folder_variables.h"

// Built afresh on each call, since the session's values change during the
// run (the wizard decides InstallDir, the sequence SharedDir and UninstallDir).
FolderVariables SessionFolderVariables();

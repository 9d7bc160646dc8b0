#include "package/session_folder_variables.h"

#include "base/path.h"
#include "package/session.h"

FolderVariables SessionFolderVariables() {
    const InstallSession& s = Session();
    const pkg::PackageSettings& settings = s.installer.settings;
    FolderVariables variables;
    variables.installDirW = s.InstallDirW;
    variables.productNameW = s.ProductNameW;
    settings.productVersion.ToWide(variables.versionW, 1252);
    variables.oldVersionW = s.OldVersionW;
    variables.sharedDirW = s.SharedDirW;
    variables.uninstallDirW = s.UninstallDirW;
    variables.startMenuFolderW = s.startMenuFolderW;
    variables.startMenuAllUsers = settings.shortcutMode == 1;
    variables.product64 = settings.bitness == 1;
    variables.installerPathW = s.ownPathW;
    return variables;
}

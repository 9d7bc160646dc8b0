#include "package/installer_package.h"

#include "package/corrupt_report.h"
#include "package/product_flags.h"
#include "package/record_names.h"

namespace pkg {

void LoadInstallerPackage(InstallerPackage& installer, const ByteSource& file, SectionMapper& mapper,
                          SettingsObserver* observer) {
    if (int status = OpenPackage(file, mapper, installer.package))
        ReportPackageFault(status, installer.package.header.version);
    // Faults found while reading the settings are reported in the package's
    // own words as soon as its string table is there.
    SetCorruptReportStrings(&installer.settings.strings, &installer.settings.languageIndex);
    if (int code = LoadSettings(installer.package, installer.settings, observer)) ReportPackageFault(code);
    // The uninstaller is written into the uninstall folder under this name:
    // a folder part would put it anywhere (the Windows folder), an empty
    // name onto the folder itself. Refused before anything changes.
    if (installer.settings.HasFlag(kFlagUninstaller) && !IsPlainFileName(installer.settings.uninstallerFileName))
        ReportPackageFault(kCorruptUninstallerName);
}

void PrepareRuntimeImage(InstallerPackage& installer) {
    if (int code = BuildRuntimeImage(installer.package, installer.settings, installer.runtimeImage))
        ReportPackageFault(code);
}

void OpenPackageData(InstallerPackage& installer) {
    if (int status = OpenDataArea(installer.package, installer.settings, installer.data)) {
        int32_t length = 0;
        int64_t position = 0;
        installer.data.FailedRead(length, position);
        ReportPackageFault(status, nullptr, length, position);
    }
}

bool NextFileRecord(InstallerPackage& installer, FileRecord& record) {
    // The end is tested first, so running out of records is not taken for a fault.
    if (installer.data.AtEnd()) return false;
    if (int code = installer.data.Next(record)) ReportPackageFault(code);
    return true;
}

void ClosePackageData(InstallerPackage& installer) { installer.data.Close(); }

}  // namespace pkg

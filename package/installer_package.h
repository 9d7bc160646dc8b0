#pragma once

// The installer's package for the whole run, with the fatal path: each call
// returns only on success and ends the program with the corrupt-package
// report (or the no-package, version or read-failure message) otherwise.
//
// Start-up:          LoadInstallerPackage   (start-up step 11)
//                    PrepareRuntimeImage    (step 12)
// File installation: OpenPackageData, then NextFileRecord until it returns
//                    false, then ClosePackageData.

#include "package/package_reader.h"

namespace pkg {

struct InstallerPackage {
    SetupPackage package;
    PackageSettings settings;
    RuntimeImage runtimeImage;  // the uninstaller program (ProductFlags2 0x20)
    DataArea data;
    uint32_t ProductFlags2() const { return package.header.productFlags2; }
    int32_t FileCount() const { return package.header.fileCount; }
};

// Locates and checks the package, decodes the settings block and reads every
// setting (the observer acts at the fixed points of the reading). From here on
// the corrupt-package report uses the package's string 13.
void LoadInstallerPackage(InstallerPackage& installer, const ByteSource& file, SectionMapper& mapper,
                          SettingsObserver* observer);

// Verifies the image checksum when asked and builds the runtime image.
void PrepareRuntimeImage(InstallerPackage& installer);

void OpenPackageData(InstallerPackage& installer);
// The next record in index order; false after the last one.
bool NextFileRecord(InstallerPackage& installer, FileRecord& record);
void ClosePackageData(InstallerPackage& installer);

}  // namespace pkg

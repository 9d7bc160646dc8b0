#pragma once

// The package data and file steps: the data area made available and verified
// (9), every file record installed in package order (11), and the font-change
// notice (12).

void AcquirePackageData();
void InstallPackageFiles();
void NotifyFontChange();

#pragma once
// The winget manifests (YAML, schema 1.6.0) of checked fields: the three
// files of a submission to the community repository, or one singleton.
#include <string>

#include "builder/winget/winget_fields.h"

std::string WingetInstallerManifest(const WingetFields& f);
std::string WingetVersionManifest(const WingetFields& f);
std::string WingetDefaultLocaleManifest(const WingetFields& f);
std::string WingetSingletonManifest(const WingetFields& f);

// The community repository's folder of one version:
// manifests/<first letter>/<Publisher>/<Package>/<version>, '/'-separated.
std::string WingetSubmissionFolder(const WingetFields& f);

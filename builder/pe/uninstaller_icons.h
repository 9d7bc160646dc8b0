#pragma once
// The uninstaller's icons, put into the runtime image by the builder: what
// the installer otherwise does at install time, done before signing so that
// the signed uninstaller needs no change. The same resources as there: for
// image i of the icon file an RT_ICON i, and RT_GROUP_ICON 1, language 1033;
// every other resource stays.
#include <string>

// Throws std::runtime_error when the icon file or the image's resources
// cannot be read.
std::string WithUninstallerIcons(const std::string& image, const std::string& iconFile);

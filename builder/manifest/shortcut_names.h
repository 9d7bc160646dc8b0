#pragma once
// Every shortcut the installer will make, by the place and name of its link:
// two requests for one link would write it twice, the last one winning, and
// list it twice for removal.
#include <string>

#include "builder/manifest/manifest.h"

// Throws ManifestError "file: key: message" naming both sources of the first
// link that would be made twice.
void CheckShortcutsUnique(const BuildPlan& plan, const std::string& manifestPath);

#pragma once
// `keelhold-build winget`: the winget manifests of the product a manifest
// builds, printed, or written in the community repository's folder layout.
#include <string>
#include <vector>

int RunWinget(const std::vector<std::string>& args);

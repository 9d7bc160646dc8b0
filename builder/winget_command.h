#pragma once
// `keelhold-build winget`: the winget installer manifest (YAML, schema
// 1.6.0) of the product a manifest builds.
#include <string>
#include <vector>

#include "builder/manifest.h"

struct WingetRequest {
  std::string url;        // where winget downloads the installer (http or https)
  std::string sha256;     // of that installer, 64 hexadecimal digits
  std::string identifier; // Publisher.Product; made from the manifest when empty
};

// Throws std::runtime_error when a field cannot be given a valid value.
std::string WingetManifest(const BuildPlan& plan, const WingetRequest& request);
int RunWinget(const std::vector<std::string>& args);

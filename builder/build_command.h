#pragma once
// `keelhold-build build`: manifest in, installer out.
#include <string>
#include <vector>

#include "builder/manifest.h"
#include "builder/package_writer.h"
#include "builder/pe_image.h"

struct BuildRequest {
  std::string manifest;
  std::string output;    // overrides package.output
  std::string runtime;   // overrides package.runtime and the default search
  std::string selfPath;  // the builder's own program file, for the default runtime
};

struct BuildResult {
  std::string output;
  std::string runtime;
  uint64_t installerBytes = 0;
  size_t files = 0;
  PackageStats stats;
  std::vector<std::string> warnings;  // the manifest's
};

// Throws ManifestError or std::runtime_error.
BuildResult RunBuild(const BuildRequest& request);

// The installer for a loaded plan and runtime image, in pieces (RunBuild
// writes them), or joined into one string (tests).
Installer AssembleInstaller(const BuildPlan& plan, const std::string& runtime, PackageStats* stats);
std::string MakeInstaller(const BuildPlan& plan, const std::string& runtime, PackageStats* stats);

#pragma once
// `keelhold-build build`: manifest in, installer out.
#include <string>
#include <vector>

#include "builder/manifest/manifest.h"
#include "builder/core/output_sink.h"
#include "builder/writer/package_writer.h"

struct BuildRequest {
  std::string manifest;
  std::string output;    // overrides package.output
  std::string runtime;   // overrides package.runtime and the default search
  std::string selfPath;  // the builder's own program file, for the default runtime
  SigningOptions signing;  // overrides [signing] when it names a certificate
  bool noSign = false;     // an unsigned build whatever [signing] says
};

struct BuildResult {
  std::string output;
  std::string runtime;
  uint64_t installerBytes = 0;
  size_t files = 0;
  bool signedInstaller = false;
  PackageStats stats;
  std::vector<std::string> warnings;  // the manifest's
};

// Throws ManifestError or std::runtime_error.
BuildResult RunBuild(const BuildRequest& request, const BuildProgress& progress = BuildProgress());

// The installer for a loaded plan and runtime image, streamed into `sink`
// (RunBuild's output file), or as one string (tests). Returns its length.
// `signedUninstaller`, when given, follows the package in its section (the
// plan then carries the flag that tells the runtime to use it).
uint64_t WriteInstaller(const BuildPlan& plan, const std::string& runtime, OutputSink* sink, PackageStats* stats,
                        const BuildProgress& progress = BuildProgress(),
                        const std::string& signedUninstaller = std::string());
std::string MakeInstaller(const BuildPlan& plan, const std::string& runtime, PackageStats* stats);

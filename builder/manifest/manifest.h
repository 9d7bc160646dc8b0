#pragma once
// The TOML manifest: everything a build needs, read into the package model.
#include <stdexcept>
#include <string>
#include <vector>

#include "builder/core/settings.h"
#include "builder/core/signing_options.h"
#include "builder/manifest/winget_keys.h"

// A fault in a manifest; what() reads "file:line:column: key: message".
class ManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BuildPlan {
  PackageSettings settings;
  PackageOptions options;
  std::vector<FileEntry> files;
  std::string runtimePath;   // package.runtime, resolved against the manifest's folder
  std::string outputPath;    // package.output, likewise; the command line overrides it
  SigningOptions signing;    // [signing], paths resolved; the command line overrides it
  WingetDetails winget;      // [winget], for `keelhold-build winget` alone
  // Settings that build but that a publisher should think twice about,
  // "file: key: message" each; the build command prints them.
  std::vector<std::string> warnings;
};

// Throws ManifestError for every fault of the manifest or the files it names.
BuildPlan LoadManifest(const std::string& path);
// The same from text, with `path` used for messages and relative paths.
BuildPlan LoadManifestText(const std::string& text, const std::string& path);

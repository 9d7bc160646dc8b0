#pragma once
// Builds the package: outer header, settings block and data area.
#include <functional>
#include <string>
#include <vector>

#include "builder/manifest.h"

struct PackageStats {
  uint64_t contentBytes = 0;   // file contents
  uint64_t streamBytes = 0;    // item stream before compression
  uint64_t dataBytes = 0;      // data area as stored
  size_t chunks = 0;
  unsigned threads = 0;
};

// The package as pieces in file order: the outer header with the stored
// settings, then each chunk's header and stored bytes. Kept apart so that the
// installer is written out without copying the data area again.
struct Package {
  std::vector<std::string> pieces;
  uint64_t Size() const;
  std::string Join() const;
};

// `alignment` > 0 pads the package to a multiple of it from the inside (after
// the settings' zlib stream), for packages whose data is read up to the end of
// the installer file. The image checksum is filled in later (PatchImageChecksum).
// Throws std::runtime_error on failure.
Package BuildPackage(const BuildPlan& plan, uint32_t alignment, PackageStats* stats);
void PatchImageChecksum(Package* package, uint32_t checksum);

// One file record, without its item length, for tests and for inspect's
// expectations: the record bytes for `entry` with `content`.
std::string EncodeFileRecord(const FileEntry& entry, const std::string& content);

#pragma once
// Builds the package: outer header, settings block and data area, streaming
// the data area to its place in the output as chunks finish.
#include <cstdint>
#include <functional>
#include <string>

#include "builder/manifest/manifest.h"
#include "builder/core/output_sink.h"
#include "package/pe_checksum.h"

struct PackageStats {
  uint64_t contentBytes = 0;   // file contents
  uint64_t streamBytes = 0;    // item stream before compression
  uint64_t dataBytes = 0;      // data area as stored
  size_t chunks = 0;
  unsigned threads = 0;
};

// Where a build stands, reported after each file's record went into the stream.
struct BuildPosition {
  size_t files = 0, totalFiles = 0;
  uint64_t bytes = 0, totalBytes = 0;  // file contents
};
using BuildProgress = std::function<void(const BuildPosition&)>;

// The package once its data area is in the output: the bytes before the data
// (outer header and stored settings, image checksum still 0) for the caller
// to write at the package's start, the whole package's length, and the data
// area's word sums for the PE checksum.
struct StreamedPackage {
  std::string front;
  uint64_t size = 0;
  pkg::ByteParitySum dataSum;
};

// Writes the data area at `packageOffset` + the front's length. `alignment` > 0
// pads the package to a multiple of it from the inside (after the settings'
// zlib stream), for packages whose data is read up to the end of the installer
// file. Throws std::runtime_error on failure.
StreamedPackage StreamPackage(const BuildPlan& plan, uint32_t alignment, OutputSink* sink, uint64_t packageOffset,
                              PackageStats* stats, const BuildProgress& progress);
void PatchImageChecksum(StreamedPackage* package, uint32_t checksum);

// One file record, without its item length, for tests and for inspect's
// expectations: the record bytes for `entry` with `content`.
std::string EncodeFileRecord(const FileEntry& entry, const std::string& content);

#pragma once
// Finding the files a manifest names: a file, a folder (recursively) or a glob.
#include <cstdint>
#include <string>
#include <vector>

#include "builder/core/settings.h"

struct SourceFile {
  std::string relative;  // UTF-8, "/"-separated, relative to the folder or the glob's base
  std::string path;      // UTF-8 path to read
  uint64_t size = 0;
  int64_t mtime = 0;     // seconds since 1970, UTC
};

// `pattern` is relative to `baseDir` unless absolute. Wildcards: "*" and "?"
// within one path segment, "**" for any number of folders. The result is
// sorted by relative path, byte by byte, so builds do not depend on the order
// in which the file system lists folders. False with *error set on failure.
bool FindSourceFiles(const std::string& baseDir, const std::string& pattern,
                     const std::vector<std::string>& excludes, std::vector<SourceFile>* out,
                     std::string* error);

// Glob match of a "/"-separated relative path.
bool GlobMatch(const std::string& pattern, const std::string& path);

PackageDateTime UtcStamp(int64_t unixTime);

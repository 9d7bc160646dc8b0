#pragma once
// Appending the package to a copy of the runtime as its last PE section.
#include <cstdint>
#include <ostream>
#include <string>

#include "builder/package_writer.h"

struct RuntimeLayout {
  uint32_t peOffset = 0;
  uint32_t sectionAlignment = 0;
  uint32_t fileAlignment = 0;
};

// Checks that `runtime` is a PE32 program that can take one more section
// header; throws std::runtime_error saying why not.
RuntimeLayout InspectRuntime(const std::string& runtime);

// The installer: the runtime's bytes (code untouched) with its headers fixed,
// padding, the package as section ".setup", and the section's padding.
struct Installer {
  std::string prefix;       // runtime, fixed headers, padding up to the section
  Package package;
  uint64_t tailPadding = 0;  // zero bytes after the package
  uint64_t Size() const { return prefix.size() + package.Size() + tailPadding; }
  std::string Join() const;
  bool WriteTo(std::ostream& out) const;
};

// Adds the section: section count, sizes of image and of initialised data,
// the package's image checksum over the final headers, and (when the runtime
// carries one) the PE checksum. With padSection the raw size is rounded up to
// the section alignment; otherwise the package must arrive aligned.
Installer AppendSetupSection(const std::string& runtime, Package package, bool padSection);

#pragma once
// Appending the package to a copy of the runtime as its last PE section.
#include <cstdint>
#include <string>

struct RuntimeLayout {
  uint32_t peOffset = 0;
  uint32_t sectionAlignment = 0;
  uint32_t fileAlignment = 0;
};

// Checks that `runtime` is a PE32 program that can take one more section
// header; throws std::runtime_error saying why not.
RuntimeLayout InspectRuntime(const std::string& runtime);

// The installer: the runtime's bytes (code untouched), padding, and the
// package as section ".setup", with the section count, sizes of image and of
// initialised data, and (when the runtime carries one) the PE checksum fixed.
// `rawSize` >= package.size() is the section's raw size; the gap is zero bytes.
// The package's image checksum is computed over the final headers and
// patched in before the bytes are joined.
std::string AppendSetupSection(const std::string& runtime, std::string package, bool padSection);

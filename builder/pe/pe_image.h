#pragma once
// Appending the package to a copy of the runtime as its last PE section.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "package/pe_checksum.h"

struct RuntimeLayout {
  uint32_t peOffset = 0;
  uint32_t sectionAlignment = 0;
  uint32_t fileAlignment = 0;
};

// Checks that `runtime` is a PE32 program that can take one more section
// header; throws std::runtime_error saying why not.
RuntimeLayout InspectRuntime(const std::string& runtime);

// Where the package's section starts in the installer: the runtime's bytes
// rounded up to the file alignment.
uint64_t SetupSectionOffset(const std::string& runtime, const RuntimeLayout& layout);

// The installer's bytes before the package: the runtime's (code untouched)
// with its headers fixed for the section ".setup", and padding up to it.
struct SetupSection {
  std::string prefix;
  uint64_t tailPadding = 0;  // zero bytes after the package
  uint32_t peOffset = 0;
};

// Adds the section header: section count, sizes of image and of initialised
// data. With padSection the raw size is rounded up to the section alignment;
// otherwise the package must arrive aligned.
SetupSection PlanSetupSection(const std::string& runtime, uint64_t packageSize, bool padSection);
// The package's image checksum over the final headers up to the package.
uint32_t ImageChecksum(const SetupSection& section);
// Fills in the PE checksum when the runtime carries one, from the sums of the
// pieces that follow the prefix back to back (the package's front, its data
// area, what follows the package in the section).
void StorePeChecksum(SetupSection* section, std::initializer_list<pkg::ByteParitySum> pieces);

#pragma once

// The installer's package, from the program file to the settings, the data
// area and the runtime image. Every function returns 0 or a status: a
// corrupt-package code of format.h or one of the kStatus values of
// package_header.h; ReportPackageFault (corrupt_report.h) turns it into the
// message that ends the run.
//
// Order of use:
//   OpenPackage -> LoadSettings -> BuildRuntimeImage -> ... -> OpenDataArea,
//   then DataArea::Next for each file index.

#include <cstddef>
#include <cstdint>

#include "base/string.h"
#include "package/byte_source.h"
#include "package/data_area.h"
#include "package/package_header.h"
#include "package/runtime_image.h"
#include "package/settings_reader.h"

namespace pkg {

// Gives the bytes of the located section: the loaded image on Windows, the
// file's bytes on the host. The bytes must stay valid for the run.
class SectionMapper {
public:
    virtual ~SectionMapper() = default;
    virtual bool Map(const SectionLocation& location, const uint8_t*& bytes, size_t& size) = 0;
};

// Maps a section from a file image held in memory (host, tests, tools).
class FileBytesMapper : public SectionMapper {
public:
    FileBytesMapper(const uint8_t* file, size_t size) : file_(file), size_(size) {}
    bool Map(const SectionLocation& location, const uint8_t*& bytes, size_t& size) override;

private:
    const uint8_t* file_;
    size_t size_;
};

struct SetupPackage {
    const ByteSource* file = nullptr;
    SectionLocation location;
    PackageHeader header;
    const uint8_t* section = nullptr;
    size_t sectionSize = 0;
    size_t dataOffset = 0;  // start of the data area in the section, known after the settings
};

// Locates `.setup` in the file, maps it and checks the outer header.
int OpenPackage(const ByteSource& file, SectionMapper& mapper, SetupPackage& package);

// Decodes the settings block and reads every setting; the inflated block is
// released before returning.
int LoadSettings(SetupPackage& package, PackageSettings& settings, SettingsObserver* observer = nullptr);

// The image checksum (when ProductFlags asks for it) and the runtime image.
int BuildRuntimeImage(const SetupPackage& package, const PackageSettings& settings, RuntimeImage& image);

// Makes the data area available, from the section or (data-from-file byte
// set) from the file, and verifies it.
int OpenDataArea(const SetupPackage& package, const PackageSettings& settings, DataArea& data);

}  // namespace pkg

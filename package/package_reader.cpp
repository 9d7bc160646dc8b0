/*
 * Links the stages of reading: locate, map, check the header, decode the settings, then reach the
 * data area. SetupPackage carries results between the calls, so OpenPackage has to come first, and
 * LoadSettings has to set dataOffset before OpenDataArea uses it.
 */
#include "package/package_reader.h"

namespace pkg {

bool FileBytesMapper::Map(const SectionLocation& location, const uint8_t*& bytes, size_t& size) {
    if (location.rawOffset > size_) return false;
    bytes = file_ + location.rawOffset;
    // Clips a section that runs past the end: 1000 file bytes, offset 900 and raw size 512 give
    // 100.
    size = size_ - location.rawOffset < location.rawSize ? size_ - location.rawOffset : location.rawSize;
    return true;
}

int OpenPackage(const ByteSource& file, SectionMapper& mapper, SetupPackage& package) {
    package = SetupPackage();
    package.file = &file;
    if (int status = LocatePackage(file, package.location)) return status;
    if (!mapper.Map(package.location, package.section, package.sectionSize)) return kCorruptSeek;
    return ReadOuterHeader(package.section, package.sectionSize, package.header);
}

int LoadSettings(SetupPackage& package, PackageSettings& settings, SettingsObserver* observer) {
    const PackageHeader& header = package.header;
    String block;
    // A decode failure leaves dataOffset unchanged; a failure in ReadSettings still sets it.
    if (int code = DecodeSettingsBlock(package.section + header.settingsOffset, header, block)) return code;
    int code = ReadSettings(reinterpret_cast<const uint8_t*>(block.Data()), size_t(block.Len()), header.settingsKey,
                            settings, observer);
    package.dataOffset = header.settingsOffset + header.settingsSize;
    return code;
}

int BuildRuntimeImage(const SetupPackage& package, const PackageSettings& settings, RuntimeImage& image) {
    // Picks the overload that takes the separate parts, not this function again.
    return BuildRuntimeImage(*package.file, package.location, package.header,
                             settings.HasFlag(kFlagVerifyImageChecksum), image);
}

int OpenDataArea(const SetupPackage& package, const PackageSettings& settings, DataArea& data) {
    bool compressed = settings.HasFlag(kFlagCompressedData);
    if (settings.dataFromFile == 0)
        return data.OpenInSection(*package.file, int64_t(package.location.rawOffset), package.sectionSize,
                                  package.header, package.dataOffset, compressed);
    // dataOffset counts from the section start: raw offset 0x400 plus 0x2000 gives file position
    // 0x2400.
    int64_t start = int64_t(package.location.rawOffset) + int64_t(package.dataOffset);
    return data.OpenInFile(*package.file, start, package.header, compressed);
}

}  // namespace pkg

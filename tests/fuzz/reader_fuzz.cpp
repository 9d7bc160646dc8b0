// The package reader over arbitrary installer files: PE headers, outer
// header, settings block, runtime image, data area and every file record.
// The first byte chooses how the rest is used: odd, as the whole file; even,
// as the `.setup` section of a fixed, valid PE file (so that mutations reach
// the package itself at once).

#include <cstdint>
#include <cstring>
#include <vector>

#include "package/format.h"
#include "package/package_reader.h"

namespace {

std::vector<uint8_t> WrapInPe(const uint8_t* section, size_t size) {
    const size_t pe = 64, optional = 224, sections = 5, table = pe + 24 + optional, raw = 512;
    std::vector<uint8_t> file(raw, 0);
    file[0] = 'M';
    file[1] = 'Z';
    file[0x3C] = uint8_t(pe);
    std::memcpy(&file[pe], "PE\0\0", 4);
    pkg::StoreU16(&file[pe + 6], sections);
    pkg::StoreU16(&file[pe + 20], optional);
    std::memcpy(&file[table + 4 * 40], ".setup", 6);
    pkg::StoreU32(&file[table + 4 * 40 + 16], uint32_t(size));
    pkg::StoreU32(&file[table + 4 * 40 + 20], uint32_t(raw));
    file.insert(file.end(), section, section + size);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> file = (data[0] & 1) ? std::vector<uint8_t>(data + 1, data + size) : WrapInPe(data + 1, size - 1);

    pkg::MemoryByteSource source(file.data(), file.size());
    pkg::FileBytesMapper mapper(file.data(), file.size());
    pkg::SetupPackage package;
    if (pkg::OpenPackage(source, mapper, package) != 0) return 0;
    pkg::PackageSettings settings;
    if (pkg::LoadSettings(package, settings) != 0) return 0;
    pkg::RuntimeImage image;
    if (pkg::BuildRuntimeImage(package, settings, image) != 0) return 0;
    pkg::DataArea dataArea;
    if (pkg::OpenDataArea(package, settings, dataArea) != 0) return 0;
    while (!dataArea.AtEnd()) {
        pkg::FileRecord record;
        if (dataArea.Next(record) != 0) break;
        // Touch the content so that a wrong reference shows under ASan.
        volatile uint8_t sink = 0;
        for (uint32_t i = 0; i < record.contentSize; i += 4096) sink ^= record.content[i];
        if (record.contentSize) sink ^= record.content[record.contentSize - 1];
        (void)sink;
    }
    return 0;
}

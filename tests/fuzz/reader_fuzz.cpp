// The package reader over arbitrary installer files: PE headers, outer
// header, settings block, runtime image, data area and every file record.
// The first byte chooses how the rest is used:
//   mode 1: the whole installer file;
//   mode 0: the `.setup` section, placed in a fixed valid PE file;
//   mode 2: a package assembled here from its decoded parts, checksums and
//           all, so that mutations reach the settings fields and the file
//           records instead of stopping at the first checksum:
//           u8 cipher, u8 N, N x u16 file sizes, u16 settings length,
//           the inflated settings block, then the item stream.

#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "package/blowfish.h"
#include "package/checksum.h"
#include "package/display_bounds.h"
#include "package/format.h"
#include "package/mask.h"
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

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    pkg::StoreU32(b, v);
    out.insert(out.end(), b, b + 4);
}

std::vector<uint8_t> Deflate(const uint8_t* data, size_t size) {
    uLongf length = compressBound(uLong(size));
    std::vector<uint8_t> out(length);
    if (compress2(out.data(), &length, data, uLong(size), 1) != Z_OK) return {};
    out.resize(length);
    return out;
}

std::vector<uint8_t> Encipher(const pkg::Blowfish& cipher, const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> out(pkg::EncipheredSize(plain.size()));
    pkg::EncipherBuffer(cipher, plain.data(), plain.size(), out.data());
    return out;
}

// Mode 2: false when the input is too short for its own layout.
bool AssembleSection(const uint8_t* in, size_t size, std::vector<uint8_t>& section) {
    const uint8_t* end = in + size;
    if (end - in < 2) return false;
    bool cipher = in[0] & 1;
    size_t count = in[1];
    in += 2;
    if (size_t(end - in) < count * 2 + 2) return false;
    std::vector<uint32_t> sizes(count);
    for (size_t i = 0; i < count; ++i, in += 2) sizes[i] = pkg::LoadU16(in);
    size_t settingsLength = pkg::LoadU16(in);
    in += 2;
    if (size_t(end - in) < settingsLength) return false;
    const uint8_t* settings = in;
    const uint8_t* items = in + settingsLength;
    size_t itemsLength = size_t(end - items);
    // Chunks are compressed when the settings' first word says so.
    bool compressed = settingsLength >= 4 && (pkg::LoadU32(settings) & pkg::kFlagCompressedData);

    const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    pkg::Blowfish blowfish(key, sizeof key);
    uint32_t checksum = pkg::PackageChecksum(settings, settingsLength);
    std::vector<uint8_t> stored = Deflate(settings, settingsLength);
    if (cipher) stored = Encipher(blowfish, stored);
    else pkg::ApplyMask(stored.data(), stored.size(), checksum);

    std::vector<uint8_t> data;
    for (size_t at = 0; at < itemsLength; at += 64) {
        size_t n = itemsLength - at < 64 ? itemsLength - at : 64;
        std::vector<uint8_t> chunk = compressed ? Deflate(items + at, n) : std::vector<uint8_t>(items + at, items + at + n);
        if (cipher) chunk = Encipher(blowfish, chunk);
        PutU32(data, uint32_t(chunk.size()));
        PutU32(data, pkg::PackageChecksum(chunk.data(), chunk.size()));
        data.insert(data.end(), chunk.begin(), chunk.end());
    }

    PutU32(section, pkg::kPackageMagic);
    section.insert(section.end(), pkg::kPackageVersion, pkg::kPackageVersion + pkg::kVersionFieldSize);
    PutU32(section, cipher ? pkg::kFlags2Cipher | pkg::kFlags2UninstallerImage : 0);
    PutU32(section, uint32_t(stored.size()));
    PutU32(section, checksum);
    PutU32(section, 0);
    size_t lengthAt = section.size();
    PutU32(section, 0);
    PutU32(section, uint32_t(count));
    PutU32(section, uint32_t(data.size()));
    PutU32(section, pkg::PackageChecksum(data.data(), data.size()));
    for (uint32_t s : sizes) PutU32(section, s);
    if (cipher) section.insert(section.end(), key, key + 8);
    section.insert(section.end(), stored.begin(), stored.end());
    section.insert(section.end(), data.begin(), data.end());
    pkg::StoreU32(&section[lengthAt], uint32_t(section.size()));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> file;
    switch (data[0] % 3) {
        case 1: file.assign(data + 1, data + size); break;
        case 0: file = WrapInPe(data + 1, size - 1); break;
        default: {
            std::vector<uint8_t> section;
            if (!AssembleSection(data + 1, size - 1, section)) return 0;
            file = WrapInPe(section.data(), section.size());
        }
    }

    pkg::MemoryByteSource source(file.data(), file.size());
    pkg::FileBytesMapper mapper(file.data(), file.size());
    pkg::SetupPackage package;
    if (pkg::OpenPackage(source, mapper, package) != 0) return 0;
    pkg::PackageSettings settings;
    if (pkg::LoadSettings(package, settings) != 0) return 0;
    // What the background window loops on stays within its bounds, whatever was read.
    String note;
    pkg::BoundBackgroundSizes(settings, note);
    if (!(settings.titleSize >= 0 && settings.titleSize <= pkg::kMaxTitleSize) ||
        !(settings.copyrightSize >= 0 && settings.copyrightSize <= pkg::kMaxCopyrightSize) ||
        settings.bitmapSize > pkg::kMaxBitmapSize)
        __builtin_trap();
    pkg::RuntimeImage image;
    if (pkg::BuildRuntimeImage(package, settings, image) != 0) return 0;
    pkg::DataArea dataArea;
    if (pkg::OpenDataArea(package, settings, dataArea) != 0) return 0;
    while (!dataArea.AtEnd()) {
        pkg::FileRecord record;
        if (dataArea.Next(record) != 0) break;
        // Touch the content so that a wrong reference shows under ASan.
        volatile uint8_t sink = 0;
        if (record.streamed) {
            const uint8_t* piece;
            size_t length;
            while (dataArea.ReadContent(piece, length) == 0 && length != 0) sink ^= piece[length - 1];
            continue;
        }
        for (uint32_t i = 0; i < record.contentSize; i += 4096) sink ^= record.content[i];
        if (record.contentSize) sink ^= record.content[record.contentSize - 1];
        (void)sink;
    }
    return 0;
}

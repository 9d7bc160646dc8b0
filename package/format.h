#pragma once

// The byte layout of the package appended to the runtime as the `.setup`
// section. Plain C++ without the base library: the builder writes exactly
// what the runtime's reader reads from these constants.
//
// All integers are little-endian; offsets count from the section's first byte.

#include <cstddef>
#include <cstdint>

#include "package/product_flags.h"

namespace pkg {

// --- PE headers of the installer file ------------------------------------
constexpr size_t kPeOffsetField = 0x3C;       // u16: offset of the PE header
constexpr uint32_t kMinPeOffset = 64;
constexpr uint32_t kMaxPeOffset = 4096;
constexpr size_t kPeSectionCountField = 6;     // u16, from the PE header
constexpr size_t kPeOptionalSizeField = 20;    // u16, from the PE header
constexpr size_t kPeInitializedDataField = 32; // u32, optional header's size of initialised data
constexpr size_t kPeImageSizeField = 80;       // u32, optional header's size of image
constexpr size_t kPeChecksumStart = 92;        // image checksum covers [PE + 92, .setup raw offset)
constexpr size_t kPeFileChecksumField = 24 + 64; // u32, the optional header's PE file checksum
// The certificate-table entry of the data directories (PE32). Signing fills it
// in after the build, so the image checksum counts it as zero.
constexpr size_t kPeSecurityDirectoryField = 24 + 96 + 8 * 4;
constexpr size_t kPeSectionTableStart = 24;    // + optional-header size
constexpr uint32_t kMinSectionCount = 4;
constexpr uint32_t kMaxSectionCount = 99;
constexpr size_t kSectionEntrySize = 40;
constexpr size_t kSectionNameSize = 8;
constexpr size_t kSectionVirtualSize = 8;      // u32 within an entry
constexpr size_t kSectionVirtualAddress = 12;
constexpr size_t kSectionRawSize = 16;
constexpr size_t kSectionRawOffset = 20;
constexpr char kSectionName[] = ".setup";

// --- Outer header --------------------------------------------------------
constexpr uint32_t kPackageMagic = 0xA4F23DE5;  // bytes E5 3D F2 A4
constexpr char kPackageVersion[] = "31.0.6";
constexpr size_t kVersionFieldSize = 7;         // the text and its NUL

constexpr size_t kOffMagic = 0;
constexpr size_t kOffVersion = 4;
constexpr size_t kOffProductFlags2 = 11;
constexpr size_t kOffSettingsSize = 15;
constexpr size_t kOffSettingsKey = 19;
constexpr size_t kOffImageChecksum = 23;
constexpr size_t kOffPackageLength = 27;
constexpr size_t kOffFileCount = 31;
constexpr size_t kOffDataLength = 35;
constexpr size_t kOffDataChecksum = 39;
constexpr size_t kOffFileSizes = 43;            // N x u32, then the cipher key if any
constexpr size_t kHeaderFixedSize = 43;
constexpr size_t kCipherKeySize = 8;

constexpr uint32_t kMaxSettingsSize = 0x31FFFFF;  // 52,428,799 stored bytes
// The builder writes no settings block that inflates to more: anything
// larger is damage (a deflate bomb), reported before memory runs out.
constexpr size_t kMaxInflatedSettings = 0x8000000;  // 128 MiB
constexpr uint32_t kMaxFileSize = 0x40000000;     // 1 GiB per file
constexpr uint32_t kSettingsEndMark = 0xD3E82B97;

// --- Data area -----------------------------------------------------------
// A chunk: u32 stored length L, u32 checksum of the L stored bytes, L bytes.
// Decoded chunks concatenate into the item stream: u32 length + record bytes.
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kItemHeaderSize = 4;
// Item-stream bytes per chunk (the builder's choice). The runtime holds one
// chunk's stored bytes and its inflated output at a time: half a MiB keeps a
// large install within a few MiB of a small one, at no cost in size (the
// deflate window is 32 KiB) or speed.
constexpr size_t kBuilderChunkSize = 524288;
// A chunk stored or inflating past this is damage, never a reason to ask
// for gigabytes: far above any chunk the builder makes.
constexpr size_t kMaxChunkSize = 0x4000000;  // 64 MiB, stored and inflated

// --- Inflate driver --------------------------------------------------------
constexpr size_t kInflatePiece = 16384;

// --- Checksum ------------------------------------------------------------
// Also the start value of the string hash of the hash maps.
constexpr uint32_t kChecksumStart = 0x79E2BC9D;  // 2044902557

// --- File records --------------------------------------------------------
constexpr uint32_t kRecordFlagShortcutIcon = 0x1 | 0x2;  // either bit: the record holds the icon field
constexpr uint32_t kKindWithUiLevel = 11;
constexpr size_t kDateTimeSize = 24;  // six i32: year, month, day, hour, minute, second

// The destination kinds a record may carry: 0, 1 and 4 to 12.
constexpr bool IsValidRecordKind(uint32_t kind) {
    return kind == 0 || kind == 1 || (kind >= 4 && kind <= 12);
}

// --- Corrupt-package codes -----------------------------------------------
// Shown in the corrupt-package report. Each names the one check that failed.
enum CorruptCode : int {
    kCorruptNoRawOffset = 9,           // .setup raw file offset is 0
    kCorruptSeek = 10,                 // the installer file cannot be positioned there
    kCorruptStepTime = 19,             // settings field 7 above 9999
    kCorruptMagic = 20,
    kCorruptSettingsSize = 22,
    kCorruptLicenceCount = 24,
    kCorruptSettingsChecksum = 25,
    kCorruptReadmeCount = 26,
    kCorruptFileCount = 27,
    kCorruptFileSize = 28,             // an outer-header file size above 1 GiB
    kCorruptDataLength = 29,
    kCorruptLanguageCount = 30,
    kCorruptStringCount = 31,
    kCorruptEndMark = 32,
    kCorruptImageRead = 35,
    kCorruptAssociationCount = 36,
    kCorruptUninstallValueCount = 37,
    kCorruptDeletionSentinel = 38,
    kCorruptBitmapSize = 39,
    kCorruptImageChecksum = 40,
    kCorruptClosingSentinel = 41,
    kCorruptTrailingRead = 42,
    kCorruptPeOffset = 43,
    kCorruptSectionCount = 44,
    kCorruptPackageLength = 45,
    kCorruptDataAreaLength = 46,
    kCorruptSettingsInflate = 47,
    kCorruptShortcutCount = 48,
    kCorruptUninstallerName = 49,      // the uninstaller's file name is no plain name
    kCorruptDataChecksum = 55,
    kCorruptChunkInflate = 60,
    kCorruptChunkEmpty = 61,
    kCorruptChunkChecksum = 62,
    kCorruptChunkTooLong = 63,
    kCorruptDeletionDate = 65,         // a date condition that reads as no date
    kCorruptRecordName = 70,
    kCorruptRecordSizeNegative = 71,
    kCorruptRecordSizeTooLarge = 72,
    kCorruptFirewallLine = 90,         // a firewall line without its four fields
    kCorruptContentChecksum = 100,
    kCorruptRecordKind = 110,
};

// --- Little-endian access ------------------------------------------------
inline uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void StoreU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

}  // namespace pkg

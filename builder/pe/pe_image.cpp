#include "builder/pe/pe_image.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "package/checksum.h"
#include "package/format.h"

namespace {

// PE32 optional-header offsets beyond those the format names.
constexpr size_t kOptMagic = 0;
constexpr size_t kOptSectionAlignment = 32;
constexpr size_t kOptFileAlignment = 36;
constexpr size_t kOptSizeOfHeaders = 60;
constexpr size_t kOptChecksum = 64;
constexpr size_t kOptDataDirectories = 96;
constexpr size_t kSecurityDirectory = 4;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint32_t kSetupCharacteristics = 0x40000040;  // initialised data, readable

[[noreturn]] void Bad(const std::string& why) { throw std::runtime_error("runtime: " + why); }

uint32_t Align(uint64_t v, uint32_t a) { return static_cast<uint32_t>((v + a - 1) / a * a); }

const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint8_t* U8(std::string& s) { return reinterpret_cast<uint8_t*>(&s[0]); }

}  // namespace

RuntimeLayout InspectRuntime(const std::string& rt) {
  if (rt.size() < 0x40 || rt[0] != 'M' || rt[1] != 'Z') Bad("not a Windows program (no MZ header)");
  RuntimeLayout l;
  l.peOffset = pkg::LoadU32(U8(rt) + pkg::kPeOffsetField);
  if (l.peOffset < pkg::kMinPeOffset || l.peOffset > pkg::kMaxPeOffset || l.peOffset + 24 > rt.size() ||
      std::memcmp(rt.data() + l.peOffset, "PE\0\0", 4) != 0)
    Bad("no PE header where the installer looks for it");
  const uint8_t* pe = U8(rt) + l.peOffset;
  uint16_t sections = pkg::LoadU16(pe + pkg::kPeSectionCountField);
  uint16_t optSize = pkg::LoadU16(pe + pkg::kPeOptionalSizeField);
  size_t table = l.peOffset + pkg::kPeSectionTableStart + optSize;
  if (table + (sections + 1) * pkg::kSectionEntrySize > rt.size()) Bad("truncated section table");
  const uint8_t* opt = pe + 24;
  if (pkg::LoadU16(opt + kOptMagic) != kPe32Magic) Bad("not a 32-bit (PE32) program");
  l.sectionAlignment = pkg::LoadU32(opt + kOptSectionAlignment);
  l.fileAlignment = pkg::LoadU32(opt + kOptFileAlignment);
  if (l.fileAlignment == 0 || l.sectionAlignment < l.fileAlignment) Bad("odd section alignment");
  const uint32_t withSetup = sections + 1u;
  if (withSetup > pkg::kMaxSectionCount) Bad("too many sections");
  if (withSetup < pkg::kMinSectionCount) Bad("too few sections for an installer runtime");
  if (pkg::LoadU32(opt + kOptDataDirectories + 8 * kSecurityDirectory + 4) != 0)
    Bad("the runtime is signed; sign the installer after building it instead");
  // The new header must fit before the first section's data.
  uint32_t firstRaw = pkg::LoadU32(opt + kOptSizeOfHeaders);
  for (uint16_t i = 0; i < sections; ++i) {
    const uint8_t* e = U8(rt) + table + i * pkg::kSectionEntrySize;
    char name[9] = {};
    std::memcpy(name, e, 8);
    if (std::strcmp(name, pkg::kSectionName) == 0) Bad("it already carries a package (is it an installer?)");
    uint32_t raw = pkg::LoadU32(e + pkg::kSectionRawOffset);
    if (raw && raw < firstRaw) firstRaw = raw;
  }
  if (table + (sections + 1) * pkg::kSectionEntrySize > firstRaw) Bad("no room for another section header");
  return l;
}

uint64_t SetupSectionOffset(const std::string& runtime, const RuntimeLayout& layout) {
  // At a page boundary in the file as in memory, the section can be mapped
  // from the file on demand; a loader that cannot map it so (Wine) reads the
  // whole package into memory at start-up instead.
  return Align(runtime.size(), layout.sectionAlignment);
}

SetupSection PlanSetupSection(const std::string& runtime, uint64_t packageSize, bool padSection) {
  RuntimeLayout l = InspectRuntime(runtime);
  std::string out = runtime;
  uint8_t* pe = U8(out) + l.peOffset;
  uint16_t sections = pkg::LoadU16(pe + pkg::kPeSectionCountField);
  size_t table = l.peOffset + pkg::kPeSectionTableStart + pkg::LoadU16(pe + pkg::kPeOptionalSizeField);

  uint64_t virtualEnd = pkg::LoadU32(pe + pkg::kPeImageSizeField);
  for (uint16_t i = 0; i < sections; ++i) {
    const uint8_t* e = U8(out) + table + i * pkg::kSectionEntrySize;
    uint64_t end = uint64_t(pkg::LoadU32(e + pkg::kSectionVirtualAddress)) +
                   std::max(pkg::LoadU32(e + 8), pkg::LoadU32(e + pkg::kSectionRawSize));
    virtualEnd = std::max(virtualEnd, end);
  }
  const uint32_t va = Align(virtualEnd, l.sectionAlignment);
  const uint32_t rawOffset = static_cast<uint32_t>(SetupSectionOffset(runtime, l));
  // A raw size that is a multiple of the section alignment lets the runtime
  // undo every size change exactly when it strips the section for the
  // uninstaller (it subtracts the raw size from each). Data read from the
  // file must end the file, so there the package arrives aligned already.
  const uint32_t rawSize = padSection ? Align(packageSize, l.sectionAlignment)
                                      : static_cast<uint32_t>(packageSize);
  if (rawSize % l.sectionAlignment != 0) throw std::runtime_error("internal: unaligned package");

  uint8_t* e = U8(out) + table + sections * pkg::kSectionEntrySize;
  std::memset(e, 0, pkg::kSectionEntrySize);
  std::memcpy(e, pkg::kSectionName, std::strlen(pkg::kSectionName));
  pkg::StoreU32(e + 8, rawSize);  // virtual size
  pkg::StoreU32(e + pkg::kSectionVirtualAddress, va);
  pkg::StoreU32(e + pkg::kSectionRawSize, rawSize);
  pkg::StoreU32(e + pkg::kSectionRawOffset, rawOffset);
  pkg::StoreU32(e + 36, kSetupCharacteristics);
  pkg::StoreU16(pe + pkg::kPeSectionCountField, static_cast<uint16_t>(sections + 1));
  pkg::StoreU32(pe + pkg::kPeImageSizeField, va + rawSize);
  pkg::StoreU32(pe + pkg::kPeInitializedDataField, pkg::LoadU32(pe + pkg::kPeInitializedDataField) + rawSize);
  out.resize(rawOffset, '\0');

  SetupSection section;
  section.prefix = std::move(out);
  section.tailPadding = rawSize - packageSize;
  section.peOffset = l.peOffset;
  return section;
}

uint32_t ImageChecksum(const SetupSection& section) {
  const size_t from = section.peOffset + pkg::kPeChecksumStart;
  return pkg::PackageChecksum(U8(section.prefix) + from, section.prefix.size() - from);
}

void StorePeChecksum(SetupSection* section, std::initializer_list<pkg::ByteParitySum> pieces) {
  uint8_t* field = U8(section->prefix) + section->peOffset + 24 + kOptChecksum;
  if (pkg::LoadU32(field) == 0) return;
  pkg::StoreU32(field, 0);  // counted as zero
  pkg::ByteParitySum head;
  head.Add(section->prefix.data(), section->prefix.size());
  uint64_t words = head.WordSumAt(0), at = section->prefix.size();
  for (const pkg::ByteParitySum& piece : pieces) {
    words += piece.WordSumAt(at);
    at += piece.length();
  }
  pkg::StoreU32(field, pkg::FinishPeChecksum(words, at + section->tailPadding));
}

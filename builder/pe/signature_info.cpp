#include "builder/pe/signature_info.h"

#include <algorithm>

#include "package/format.h"

namespace {

constexpr uint16_t kPkcsSignedData = 2;
// DER of the attribute type commonName (2.5.4.3).
const char kCommonNameOid[] = "\x06\x03\x55\x04\x03";

uint32_t U32(const std::string& s, size_t at) {
  return pkg::LoadU32(reinterpret_cast<const uint8_t*>(s.data()) + at);
}

// Every commonName value in the signed data, each once, in order. A DER walk
// of the whole structure is not needed to show who signed: the names follow
// their type as one string each.
std::vector<std::string> CommonNames(const std::string& der) {
  std::vector<std::string> names;
  for (size_t at = der.find(kCommonNameOid, 0, 5); at != std::string::npos;
       at = der.find(kCommonNameOid, at + 5, 5)) {
    size_t v = at + 5;
    if (v + 2 > der.size()) break;
    unsigned char tag = static_cast<unsigned char>(der[v]), len = static_cast<unsigned char>(der[v + 1]);
    bool text = tag == 0x0C || tag == 0x13 || tag == 0x14 || tag == 0x16 || tag == 0x1E;
    if (!text || len >= 0x80 || v + 2 + len > der.size()) continue;
    std::string name = der.substr(v + 2, len);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

}  // namespace

const char* SignatureTypeName(uint16_t type) {
  switch (type) {
    case 1: return "X.509 certificate";
    case kPkcsSignedData: return "Authenticode (PKCS#7 signed data)";
    default: return "unknown";
  }
}

std::vector<SignatureInfo> FindSignatures(const std::string& image) {
  std::vector<SignatureInfo> found;
  if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') return found;
  const uint32_t pe = U32(image, pkg::kPeOffsetField);
  const size_t entry = size_t(pe) + pkg::kPeSecurityDirectoryField;
  if (size_t(pe) + 24 + 96 > image.size() || entry + 8 > image.size()) return found;
  // Only an optional header long enough to hold the entry has one.
  const size_t optionalSize = pkg::LoadU16(reinterpret_cast<const uint8_t*>(image.data()) + pe + pkg::kPeOptionalSizeField);
  if (entry + 8 > size_t(pe) + 24 + optionalSize || U32(image, size_t(pe) + 24 + 92) <= 4) return found;
  // The certificate table's entry holds a file offset, not an address.
  const uint64_t table = U32(image, entry), size = U32(image, entry + 4);
  if (table == 0 && size == 0) return found;
  if (table + size > image.size() || size < 8) {
    SignatureInfo broken;
    broken.offset = static_cast<uint32_t>(table);
    found.push_back(broken);
    return found;
  }
  for (uint64_t at = table; at + 8 <= table + size;) {
    SignatureInfo s;
    s.offset = static_cast<uint32_t>(at);
    s.length = U32(image, at);
    s.revision = static_cast<uint16_t>(U32(image, at + 4));
    s.type = static_cast<uint16_t>(U32(image, at + 4) >> 16);
    if (s.length < 8 || at + s.length > table + size) {
      s.length = 0;
      found.push_back(s);
      break;
    }
    s.names = CommonNames(image.substr(at + 8, s.length - 8));
    s.atEnd = table + size == image.size();
    found.push_back(s);
    at += (s.length + 7) / 8 * 8;  // entries are 8-byte aligned
  }
  return found;
}

#pragma once
// The Authenticode signatures of a PE image, as inspect reports them: the
// entries of its certificate table and the common names found in each.
#include <cstdint>
#include <string>
#include <vector>

struct SignatureInfo {
  uint32_t offset = 0;    // of the entry in the file
  uint32_t length = 0;    // the entry's length, header included
  uint16_t revision = 0;  // 0x0200 for every current signer
  uint16_t type = 0;      // 2: PKCS#7 signed data
  std::vector<std::string> names;  // subject and issuer names, signer's first
  bool atEnd = false;     // the table ends the file, as the system expects
};

// Empty when the image carries no certificate table; a table that points
// outside the file gives one entry with length 0.
std::vector<SignatureInfo> FindSignatures(const std::string& image);
const char* SignatureTypeName(uint16_t type);

#pragma once
// SHA-256 (FIPS 180-4), for the installer digests deployment manifests name.
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
 public:
  Sha256();
  void Add(const void* data, size_t n);
  std::string HexDigest();  // upper-case, 64 digits; ends the hash

 private:
  void Block(const uint8_t* p);
  uint32_t h_[8];
  uint8_t buffer_[64];
  size_t used_ = 0;
  uint64_t length_ = 0;
};

// Of a whole file; throws std::runtime_error when it cannot be read.
std::string Sha256OfFile(const std::string& path);

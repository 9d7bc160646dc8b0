#include "builder/core/file_digest.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "base/sha256.h"

std::string Sha256OfFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  Sha256 sum;
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
    sum.Update(buffer.data(), size_t(in.gcount()));
  uint8_t digest[32];
  sum.Final(digest);
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

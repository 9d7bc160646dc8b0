#pragma once
// Fixtures for the builder's tests: a minimal PE32 runtime image and a
// scratch folder with files and a manifest.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace builder_test {

// A PE32 image with four sections and room for more section headers: enough
// for the builder, which only reads headers and never runs the code.
inline std::string FakeRuntime() {
  std::string pe(0x1000, '\0');
  auto u16 = [&](size_t at, uint16_t v) { pe[at] = char(v), pe[at + 1] = char(v >> 8); };
  auto u32 = [&](size_t at, uint32_t v) { u16(at, uint16_t(v)), u16(at + 2, uint16_t(v >> 16)); };
  pe[0] = 'M', pe[1] = 'Z';
  u32(0x3C, 0x80);
  pe.replace(0x80, 4, std::string("PE\0\0", 4));
  const size_t coff = 0x84, opt = 0x98;
  u16(coff, 0x14C);       // i386
  u16(coff + 2, 4);       // sections
  u16(coff + 16, 224);    // optional header size
  u16(opt, 0x10B);        // PE32
  u32(opt + 32, 0x1000);  // section alignment
  u32(opt + 36, 0x200);   // file alignment
  u32(opt + 56, 0x5000);  // size of image
  u32(opt + 60, 0x400);   // size of headers
  u32(opt + 92, 16);      // data directories
  const char* names[4] = {".text", ".rdata", ".data", ".rsrc"};
  for (int i = 0; i < 4; ++i) {
    size_t e = opt + 224 + 40 * i;
    pe.replace(e, std::string(names[i]).size(), names[i]);
    u32(e + 8, 0x100);                // virtual size
    u32(e + 12, 0x1000 * (i + 1));    // virtual address
    u32(e + 16, 0x200);               // raw size
    u32(e + 20, 0x400 + 0x200 * i);   // raw offset
    u32(e + 36, 0x40000040);
  }
  pe.resize(0xC00, 'x');
  return pe;
}

// The PE checksum the slow way, over the finished file.
inline uint32_t ReferencePeChecksum(const std::string& file, size_t checksumField) {
  uint64_t sum = 0;
  for (size_t i = 0; i < file.size(); i += 2) {
    uint32_t lo = (i >= checksumField && i < checksumField + 4) ? 0 : uint8_t(file[i]);
    uint32_t hi = i + 1 < file.size() && !(i + 1 >= checksumField && i + 1 < checksumField + 4) ? uint8_t(file[i + 1]) : 0;
    sum += lo | (hi << 8);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return uint32_t(sum + file.size());
}

// A fresh folder under the system's temporary folder, removed afterwards; the
// process id keeps test runs of several trees at once apart.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("kh-builder-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::string Write(const std::string& relative, const std::string& content) const {
    std::filesystem::path p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace builder_test

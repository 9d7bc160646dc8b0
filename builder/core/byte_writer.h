#pragma once
// Appends the package's field encodings to a byte buffer.
#include <cstdint>
#include <cstring>
#include <string>

#include "builder/core/settings.h"

class ByteWriter {
 public:
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void F64(double v) {
    char raw[8];
    std::memcpy(raw, &v, 8);  // IEEE double, little-endian on every target we build for
    out_.append(raw, 8);
  }
  void ZString(const std::string& s) {
    out_.append(s.c_str());  // a text cannot carry its own terminator
    U8(0);
  }
  void WZString(const std::u16string& s) {
    for (char16_t c : s) {
      if (c == 0) break;
      U16(static_cast<uint16_t>(c));
    }
    U16(0);
  }
  void Raw(const std::string& bytes) { out_.append(bytes); }
  void DateTime(const PackageDateTime& d) {
    I32(d.year), I32(d.month), I32(d.day), I32(d.hour), I32(d.minute), I32(d.second);
  }

  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// One little-endian u32 onto `s`: the length and checksum fields around chunks and items.
inline void AppendU32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>(v >> (8 * i)));
}

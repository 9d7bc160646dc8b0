/*
 * Converts text between UTF-8, UTF-16, code points and code page 1252. The conversions from UTF-8
 * share one strict decoder, which moves a position forward by one code point per call, and the
 * conversions to UTF-8 share one encoder. Malformed UTF-8 ends a conversion with false and leaves
 * the output partly filled, whereas decoding from UTF-16 or code page 1252 never fails and puts
 * U+FFFD where a unit has no meaning.
 */
#include "builder/core/text.h"

#include <cstdint>

namespace text {
namespace {

// Code points of bytes 0x80-0x9F in code page 1252; 0 where the byte is unused.
const char16_t k1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one code point at *pos; false on malformed input.
bool NextCodePoint(const std::string& s, size_t* pos, uint32_t* cp) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = byte(*pos);
  // The top bits of the lead byte give the number of bytes that follow: 0xE2 >> 4 is 14, so two. A
  // stray continuation byte such as 0x80 fits no pattern and gives -1.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // *pos + extra is the index of the last byte needed, so a sequence cut off by the end of the
  // text fails before anything is read past it.
  if (extra < 0 || *pos + extra >= s.size()) return false;
  uint32_t v = extra == 0 ? c : c & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    unsigned char k = byte(*pos + i);
    if ((k & 0xC0) != 0x80) return false;
    v = (v << 6) | (k & 0x3F);
  }
  static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), surrogates and
  // values above U+10FFFF. *pos and *cp change only after this test.
  if (v < kMin[extra] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  *pos += extra + 1;
  *cp = v;
  return true;
}

void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

bool Utf8ToUtf16(const std::string& in, std::u16string* out) {
  out->clear();
  for (size_t pos = 0; pos < in.size();) {
    uint32_t cp;
    if (!NextCodePoint(in, &pos, &cp)) return false;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

bool Utf8To1252(const std::string& in, std::string* out, std::string* bad) {
  out->clear();
  for (size_t pos = 0; pos < in.size();) {
    size_t start = pos;
    uint32_t cp;
    if (!NextCodePoint(in, &pos, &cp)) {
      if (bad) *bad = "(invalid UTF-8)";
      return false;
    }
    // These code points equal their byte in code page 1252. U+0080 to U+009F are left to the
    // table, which holds none of them, so they are refused.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out->push_back(static_cast<char>(cp));
      continue;
    }
    int found = -1;
    for (int i = 0; i < 32; ++i)
      if (k1252High[i] != 0 && k1252High[i] == cp) found = i;
    if (found < 0) {
      if (bad) *bad = in.substr(start, pos - start);
      return false;
    }
    out->push_back(static_cast<char>(0x80 + found));
  }
  return true;
}

bool Utf8ToCodePoints(const std::string& in, std::u32string* out) {
  out->clear();
  for (size_t pos = 0; pos < in.size();) {
    uint32_t cp;
    if (!NextCodePoint(in, &pos, &cp)) return false;
    out->push_back(cp);
  }
  return true;
}

std::string CodePointsToUtf8(const std::u32string& in) {
  std::string out;
  for (char32_t cp : in) AppendUtf8(cp, &out);
  return out;
}

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

std::string NarrowPath(const std::string& utf8) {
  return IsAscii(utf8) ? utf8 : "|" + utf8;
}

std::string Utf16ToUtf8(const std::u16string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t cp = in[i];
    // A high surrogate counts only with a low one right behind it; a lone half of either sort
    // becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(cp, &out);
  }
  return out;
}

std::string Cp1252ToUtf8(const std::string& in) {
  std::string out;
  for (unsigned char c : in) {
    uint32_t cp = c;
    if (c >= 0x80 && c < 0xA0) cp = k1252High[c - 0x80] ? k1252High[c - 0x80] : 0xFFFD;
    AppendUtf8(cp, &out);
  }
  return out;
}

}  // namespace text

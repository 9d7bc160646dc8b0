#pragma once
// Conversions from the manifest's UTF-8 into the encodings the package uses.
#include <string>

namespace text {

// False when the input is not valid UTF-8.
bool Utf8ToUtf16(const std::string& in, std::u16string* out);
// The package's fixed display code page; false names the first character that
// code page 1252 cannot hold (written to *bad as UTF-8).
bool Utf8To1252(const std::string& in, std::string* out, std::string* bad);
// Names and paths: plain text when it is ASCII, else "|" followed by UTF-8,
// which the runtime reads whatever the system's ANSI code page is.
std::string NarrowPath(const std::string& utf8);
bool IsAscii(const std::string& s);

// Code points of UTF-8 text; false when the input is not valid UTF-8.
bool Utf8ToCodePoints(const std::string& in, std::u32string* out);
std::string CodePointsToUtf8(const std::u32string& in);

// For inspect: decoding back to UTF-8.
std::string Utf16ToUtf8(const std::u16string& in);
std::string Cp1252ToUtf8(const std::string& in);

}  // namespace text

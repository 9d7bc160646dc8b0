#pragma once

// The FileVersion text of a program's version resource, and its padded form
// in which two versions compare correctly as plain text.

#include "base/fr_core.h"

namespace file {

// ',' become '.', blanks and line breaks go; "" without a version resource.
// With padded, see PadVersionText.
String VersionText(const String& path, bool padded = false);
String VersionTextW(const String& path, bool padded = false);

// Upper-cases the text and left-pads every '.'-separated part with '0' to 10
// characters: "1.2.30" becomes "0000000001.0000000002.0000000030".
String PadVersionText(const String& version);
// The FileVersion text as found in the resource, cleaned up as above.
String CleanVersionText(const String& raw);

} // namespace file

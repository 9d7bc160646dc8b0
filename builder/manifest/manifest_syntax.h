#pragma once
// A guard in front of the TOML library, whose parser takes two things on
// trust and acts on them in a release build (undefined behaviour): that a
// table header's name starts with a key character or a quote ("[#x]", "[[\n"
// break it), and, in its whitespace test, that most non-ASCII characters never
// reach it outside strings and comments; and that a value never starts with a
// stray "}". TOML allows none of these (nor control characters), so the
// manifest is checked for them before it is parsed.
#include <string>

namespace manifest_syntax {

struct Trap {
  int line = 0;    // 1-based; 0 when the text is clear of both
  int column = 0;  // 1-based, in bytes
  const char* message = "";
};

Trap FirstTrap(const std::string& text);

}  // namespace manifest_syntax

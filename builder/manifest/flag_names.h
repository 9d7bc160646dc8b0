#pragma once
// The readable names of the option bits of ProductFlags and ProductFlags2.
#include <cstdint>

struct FlagName {
  const char* key;       // manifest key under [flags]
  int word;              // 1: ProductFlags (64-bit), 2: ProductFlags2 (32-bit)
  uint64_t bit;
  const char* meaning;
  bool defaultOn = false;  // set unless the manifest says otherwise
};

extern const FlagName kFlagNames[];
extern const int kFlagNameCount;
const FlagName* FindFlagName(const char* key);

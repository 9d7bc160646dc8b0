#pragma once
// The [crash] keys: the crash report's settings. They are not settings
// fields; each fills one string of the package's string table in every
// language.

struct CrashKey {
  const char* key;       // "crash.name"
  int stringNumber;
  const char* value;     // written when [crash] is given without the key
  const char* meaning;
};

extern const CrashKey kCrashKeys[];
extern const int kCrashKeyCount;

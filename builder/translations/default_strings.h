#pragma once
// The builder's English string table: a text for every string number whose
// role the runtime gives, so that a manifest needs to name none of them.
#include <string>

struct DefaultString {
  int number;
  const char* text;  // UTF-8; "<product>" and friends are replaced by the runtime
};

extern const DefaultString kDefaultStrings[];
extern const int kDefaultStringCount;
// The size of the default table: one past the highest number with a role.
constexpr int kDefaultStringTableSize = 107;
// Text of one number, empty when the builder has none for it.
std::string DefaultStringText(int number);

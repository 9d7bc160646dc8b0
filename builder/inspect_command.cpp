/*
 * Says on stderr that inspect is unavailable and returns 1.
 */
#include "builder/inspect_command.h"

#include <cstdio>

int RunInspect(const std::vector<std::string>& args) {
  std::fputs("keelhold-build: inspect is not available yet\n", stderr);
  return 1;
}

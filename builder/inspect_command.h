#pragma once
// `keelhold-build inspect`: decodes an installer's package for review.
#include <string>
#include <vector>

// args[0] is "inspect". Returns the process exit code.
int RunInspect(const std::vector<std::string>& args);

#pragma once
// `keelhold-build inspect`: decodes an installer's package for review.
#include <string>
#include <vector>

// args[0] is "inspect". Returns the process exit code.
int RunInspect(const std::vector<std::string>& args);

// The report for an installer's bytes, as text or JSON; false with *error
// set when the file is not an installer or its package is damaged.
bool InspectInstaller(const std::string& file, bool json, std::string* report, std::string* error);

/*
 * Tests the first part of a product key name, ignoring case, against a fixed list of shared names.
 */
#include "builder/manifest/shared_registry_keys.h"

#include <cctype>

namespace {

const char* const kSharedKeys[] = {"Policies", "Microsoft", "Classes", "Wow6432Node", "WowAA32Node",
                                   "Clients", "RegisteredApplications", "Windows", "Windows NT", "ODBC",
                                   "Wine"};

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  // Both texts must end together, so "Windows" does not match "Windows NT" and "Wine" does not
  // match "Winery".
  return i == a.size() && !b[i];
}

}  // namespace

bool NamesSharedRegistryKey(const std::string& productKey) {
  // Leading backslashes are skipped; an empty name, or one made of backslashes alone, has no first
  // part and names no shared key.
  size_t start = productKey.find_first_not_of('\\');
  if (start == std::string::npos) return false;
  size_t end = productKey.find('\\', start);
  std::string first = productKey.substr(start, end == std::string::npos ? std::string::npos : end - start);
  while (!first.empty() && first.back() == ' ') first.pop_back();
  for (const char* shared : kSharedKeys)
    if (EqualsIgnoringCase(first, shared)) return true;
  return false;
}

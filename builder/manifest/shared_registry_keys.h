#pragma once

// Keys under Software that belong to the system or to every vendor at once.
// A product key is the product's own: its uninstaller deletes it with
// everything in it, so a product key may not name one of these.

#include <string>

// Whether the product key name (the part after "Software\") starts with a
// shared key: "Policies", "Microsoft\Windows", "\Classes\X" all do.
bool NamesSharedRegistryKey(const std::string& productKey);

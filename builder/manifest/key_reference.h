#pragma once
// The manifest reference generated from the key tables, so docs/manifest.md
// cannot miss a key the builder understands.
#include <string>

std::string KeyReferenceMarkdown();

#pragma once
// Access keys (the character after "&") of the buttons and check boxes that
// share a window. Two controls with one key make Alt+key move between them
// instead of pressing either, so the builder warns about every such pair.
#include <string>
#include <vector>

#include "builder/core/settings.h"

// The key of a caption, upper-cased; 0 when it has none ("&&" is a plain "&").
char16_t AccessKeyOf(const std::u16string& caption);

// One message per clash, "strings.LANGUAGE: ..." naming both string numbers,
// their key and the window they share.
std::vector<std::string> AccessKeyClashes(const PackageSettings& s);

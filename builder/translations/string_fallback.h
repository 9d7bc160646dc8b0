#pragma once
// Which built-in text a language the manifest names starts from, and the
// warning for the texts that had to come from English.
#include <string>
#include <vector>

// The language's own built-in text of the number; English where the language
// has no built-in table (then *fallsBack is set, unless English is empty too).
std::string StartingText(const std::string& language, int number, bool* fallsBack);
// "strings.<language>: ..." naming the numbers (ascending) shown in English.
std::string FallbackWarning(const std::string& language, const std::vector<int>& numbers);

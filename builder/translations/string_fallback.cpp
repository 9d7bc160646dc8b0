/*
 * Chooses the text a manifest language starts from, its own table first and English second, and
 * words the warning about numbers that came from English. The flag StartingText sets tells a
 * caller which numbers belong in that warning.
 */
#include "builder/translations/string_fallback.h"

#include "builder/translations/builtin_languages.h"

namespace {

// Ascending numbers as "1-28, 30, 31-59".
std::string NumberRanges(const std::vector<int>& numbers) {
  std::string out;
  // For 1, 2, 3, 7 the inner loop moves j to the 3, giving "1-3"; the next round starts at 7 and
  // gives "7" alone.
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(numbers[i]);
    if (j > i) out += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return out;
}

}  // namespace

std::string StartingText(const std::string& language, int number, bool* fallsBack) {
  *fallsBack = false;
  // A language that has a table without this number falls through to English too.
  if (const BuiltinLanguage* own = FindBuiltinLanguage(language))
    if (const char* text = BuiltinText(*own, number)) return text;
  std::string english = DefaultStringText(number);
  *fallsBack = !english.empty();
  return english;
}

std::string FallbackWarning(const std::string& language, const std::vector<int>& numbers) {
  return "strings." + language + ": no built-in table for \"" + language + "\" (keelhold-build languages " +
         "lists them); " + std::to_string(numbers.size()) + (numbers.size() == 1 ? " string" : " strings") +
         " will show in English: " + NumberRanges(numbers);
}

/*
 * Holds the fixed list of built-in languages and answers lookups over it: a language by exact
 * name, a text by number within one language, or the whole list as text. Both lookups scan
 * linearly and give null on a miss, which leaves the fallback to the caller.
 */
#include "builder/translations/builtin_languages.h"

namespace {

// English shares the default string table, so its texts and the builder's defaults cannot drift
// apart.
const BuiltinLanguage kEnglish = {"English", "en-US", "English", kDefaultStrings, kDefaultStringCount};

}  // namespace

const std::vector<const BuiltinLanguage*>& BuiltinLanguages() {
  // Built on the first call and holding only addresses, so it doesn't depend on the order in which
  // the language constants are initialised.
  static const std::vector<const BuiltinLanguage*> all = {
      &kEnglish, &kGerman, &kFrench, &kSpanish, &kItalian, &kPortugueseBrazil, &kPortuguesePortugal,
      &kDutch, &kPolish, &kCzech, &kHungarian, &kRomanian, &kSwedish, &kDanish, &kNorwegian, &kFinnish,
      &kTurkish, &kGreek, &kRussian, &kUkrainian, &kJapanese, &kKorean, &kChineseSimplified,
      &kChineseTraditional, &kIndonesian, &kVietnamese};
  return all;
}

const BuiltinLanguage* FindBuiltinLanguage(const std::string& name) {
  for (const BuiltinLanguage* language : BuiltinLanguages())
    if (name == language->name) return language;
  return nullptr;
}

const char* BuiltinText(const BuiltinLanguage& language, int number) {
  for (int i = 0; i < language.count; ++i)
    if (language.strings[i].number == number) return language.strings[i].text;
  return nullptr;
}

std::string BuiltinLanguageList() {
  std::string out;
  for (const BuiltinLanguage* language : BuiltinLanguages())
    out += std::string(language->name) + "\t" + language->locale + "\t" + language->englishName + "\n";
  return out;
}

#pragma once
// The string tables the builder carries: English (its default strings) and a
// translation of every one of them for each language below.
#include <string>
#include <vector>

#include "builder/translations/default_strings.h"

struct BuiltinLanguage {
  // What Windows reports as the native name of the language of its locale
  // (LOCALE_SNATIVELANGNAME), which the language page compares to preselect it.
  const char* name;
  const char* locale;       // its usual locale, e.g. "de-DE"
  const char* englishName;  // for people who do not read the native name
  const DefaultString* strings;
  int count;
};

// English first, then the translations in the order `languages` lists them.
const std::vector<const BuiltinLanguage*>& BuiltinLanguages();
// The built-in language of that exact name, or null.
const BuiltinLanguage* FindBuiltinLanguage(const std::string& name);
// The language's text of a number, or null when its table has none.
const char* BuiltinText(const BuiltinLanguage& language, int number);
// "Name<TAB>locale<TAB>English name" lines, for `keelhold-build languages`.
std::string BuiltinLanguageList();

extern const BuiltinLanguage kGerman, kFrench, kSpanish, kItalian, kPortugueseBrazil, kPortuguesePortugal,
    kDutch, kPolish, kCzech, kHungarian, kRomanian, kSwedish, kDanish, kNorwegian, kFinnish, kTurkish,
    kGreek, kRussian, kUkrainian, kJapanese, kKorean, kChineseSimplified, kChineseTraditional,
    kIndonesian, kVietnamese;

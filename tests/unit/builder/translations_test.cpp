/*
 * Holds the built-in translations to the English strings as reference. The helpers reduce a text
 * to what must survive translation: its format fields in order, its placeholders in any order, and
 * its counts of line breaks and mnemonics. The other tests load the tables into one
 * PackageSettings to look for access key clashes, and check lookup by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "builder/manifest/access_keys.h"
#include "builder/core/text.h"
#include "builder/translations/builtin_languages.h"

namespace {

// The runtime fills %s, %d and %c in the order they stand; a translation that
// moves or drops one would show the wrong value or read past its arguments.
std::string FormatFields(const std::string& s) {
  std::string fields;
  // The character after a percent sign is consumed with it, so "%s of %d%%" gives "sd%" and the
  // second half of "%%" starts no field. A lone percent sign at the end gives '?'.
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '%') fields += i + 1 < s.size() ? s[++i] : '?';
  return fields;
}

// Placeholders are replaced by name, wherever they stand.
std::multiset<std::string> Placeholders(const std::string& s) {
  static const char* const kNames[] = {"<product>", "<description>", "<os>", "<file>", "<a>", "</a>"};
  std::multiset<std::string> found;
  for (const char* name : kNames)
    for (size_t at = s.find(name); at != std::string::npos; at = s.find(name, at + 1)) found.insert(name);
  return found;
}

// Counting bytes works in UTF-8 for the ASCII characters asked for here, since no multibyte
// sequence contains them.
size_t Count(const std::string& s, char c) { return std::count(s.begin(), s.end(), c); }

TEST(BuiltinLanguages, EveryTableTranslatesEveryEnglishStringWithItsFields) {
  for (const BuiltinLanguage* language : BuiltinLanguages()) {
    SCOPED_TRACE(language->name);
    // Collects the table's own numbers first; the loop over the English strings strikes out those
    // it knows, so what is left has no English counterpart.
    std::set<int> numbers;
    for (int i = 0; i < language->count; ++i) {
      const DefaultString& own = language->strings[i];
      EXPECT_TRUE(numbers.insert(own.number).second) << "number " << own.number << " twice";
      std::u16string wide;
      EXPECT_TRUE(text::Utf8ToUtf16(own.text, &wide)) << own.number << " is not UTF-8";
    }
    for (int i = 0; i < kDefaultStringCount; ++i) {
      const DefaultString& english = kDefaultStrings[i];
      SCOPED_TRACE("string " + std::to_string(english.number));
      const char* own = BuiltinText(*language, english.number);
      // Fatal, because building a std::string from a null pointer is undefined.
      ASSERT_NE(own, nullptr) << "missing";
      const std::string text = own, source = english.text;
      EXPECT_EQ(text.empty(), source.empty());
      EXPECT_EQ(FormatFields(text), FormatFields(source));
      EXPECT_EQ(Placeholders(text), Placeholders(source));
      // Two missing tags compare equal as npos, so texts without a link pass; a closing tag ahead
      // of the opening one fails.
      EXPECT_LE(text.find("<a>"), text.find("</a>"));
      EXPECT_EQ(Count(text, '\n'), Count(source, '\n'));
      EXPECT_EQ(Count(text, '&'), Count(source, '&')) << "mnemonic";
      numbers.erase(english.number);
    }
    EXPECT_TRUE(numbers.empty()) << "numbers English has no text for, first " << *numbers.begin();
  }
}

// Alt+key must press one control: no two captions of a page share a key.
TEST(BuiltinLanguages, EveryPageHasDistinctAccessKeysInEveryLanguage) {
  PackageSettings s;
  s.strings.assign(kDefaultStringTableSize, {});
  for (const BuiltinLanguage* language : BuiltinLanguages()) {
    std::u16string name;
    text::Utf8ToUtf16(language->name, &name);
    s.languages.push_back(name);
    for (int number = 0; number < kDefaultStringTableSize; ++number) {
      std::u16string wide;
      if (const char* own = BuiltinText(*language, number)) text::Utf8ToUtf16(own, &wide);
      // Pushed even when the language has no text for the number: the position in each row must
      // stay the language's index in s.languages.
      s.strings[number].push_back(wide);
    }
  }
  // Joined into one string so that a failure prints the clashes together.
  std::string clashes;
  for (const std::string& clash : AccessKeyClashes(s)) clashes += clash + "\n";
  EXPECT_EQ(clashes, "");
}

TEST(BuiltinLanguages, NamesAreDistinctAndFoundExactly) {
  std::set<std::string> names;
  for (const BuiltinLanguage* language : BuiltinLanguages()) {
    EXPECT_TRUE(names.insert(language->name).second) << language->name;
    // Compares pointers: the lookup must return this very table, not an equal one.
    EXPECT_EQ(FindBuiltinLanguage(language->name), language);
    EXPECT_NE(BuiltinLanguageList().find(std::string(language->name) + "\t" + language->locale + "\t"),
              std::string::npos);
  }
  EXPECT_GE(names.size(), 25u);
  EXPECT_EQ(FindBuiltinLanguage("deutsch"), nullptr);
  EXPECT_EQ(FindBuiltinLanguage("Klingon"), nullptr);
}

}  // namespace

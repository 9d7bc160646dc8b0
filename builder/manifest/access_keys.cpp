/*
 * Finds captions that would answer to the same Alt key in one window. A fixed table lists the
 * string numbers shown together; for each language their captions are looked up in the settings,
 * reduced to an upper-cased key and compared in pairs. The string table must be filled first,
 * because a missing text counts as a caption without a key.
 */
#include "builder/manifest/access_keys.h"

#include "builder/core/text.h"

namespace {

// The captions that appear together, by string number; 0 ends a row. The
// password page's OK is its template's own "&OK".
constexpr int kTemplateOk = -1;

struct SharedWindow {
  const char* name;
  int captions[6];
};

const SharedWindow kSharedWindows[] = {
    {"language page", {48, 49}},
    {"greeting page", {48, 49}},
    {"password page", {kTemplateOk, 49}},
    {"licence page", {45, 46}},
    {"readme page", {48, 49}},
    {"must-uninstall page", {104, 49}},
    {"choose-directory page", {48, 52, 49}},
    {"choose-directory page without a start-menu page", {90, 52, 49}},
    {"start-menu page", {90, 52, 49}},
    {"summary page", {95, 84, 83, 87, 85}},
    {"yes/no question", {79, 80}},
    {"retry question", {100, 49}},
};

// Case folding for the scripts whose keys a keyboard types directly.
char16_t Upper(char16_t c) {
  // 0xF7 is the division sign, which lies among the lower-case letters but has no upper case.
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;  // Greek
  if (c >= 0x430 && c <= 0x44F) return c - 32;                 // Cyrillic
  // This block lies 80 below, not 32: U+0451 becomes U+0401.
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

std::u16string Caption(const PackageSettings& s, int number, size_t language) {
  if (number == kTemplateOk) return u"&OK";
  if (static_cast<size_t>(number) >= s.strings.size() || language >= s.strings[number].size()) return u"";
  return s.strings[number][language];
}

std::string Name(int number) { return number == kTemplateOk ? "the OK button" : "string " + std::to_string(number); }

}  // namespace

char16_t AccessKeyOf(const std::u16string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] != u'&') return Upper(caption[i + 1]);
    // Steps over the second "&" too, so "Save && &Quit" gives Q and not a key from the escaped
    // pair.
    ++i;
  }
  return 0;
}

std::vector<std::string> AccessKeyClashes(const PackageSettings& s) {
  std::vector<std::string> clashes;
  for (size_t l = 0; l < s.languages.size(); ++l) {
    for (const SharedWindow& w : kSharedWindows) {
      for (int i = 0; i < 6 && w.captions[i]; ++i) {
        char16_t key = AccessKeyOf(Caption(s, w.captions[i], l));
        if (!key) continue;
        // Starting behind i reports each pair once; three captions with one key give three
        // messages.
        for (int j = i + 1; j < 6 && w.captions[j]; ++j) {
          if (AccessKeyOf(Caption(s, w.captions[j], l)) != key) continue;
          clashes.push_back("strings." + text::Utf16ToUtf8(s.languages[l]) + ": " + Name(w.captions[i]) + " and " +
                            Name(w.captions[j]) + " both use the access key \"" + text::Utf16ToUtf8(std::u16string(1, key)) +
                            "\" on the " + w.name);
        }
      }
    }
  }
  return clashes;
}

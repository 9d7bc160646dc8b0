/*
 * Checks how the access key of a caption is found and how the manifest loader warns when two
 * captions on one page claim the same key. The loader is given the manifest as text, and its
 * warnings are compared in full for a translation and by the strings they name for an override of
 * the English table.
 */
#include <gtest/gtest.h>

#include <string>

#include "builder/manifest/access_keys.h"
#include "builder/manifest/manifest.h"
#include "builder_fixture.h"

namespace {

using builder_test::ScratchDir;

TEST(AccessKeys, KeyOfACaption) {
  const struct {
    std::u16string caption;
    // The key comes back in upper case, beyond ASCII too, which lets "&Annehmen" and "&ablehnen"
    // be seen as a clash. A doubled "&&" is a literal ampersand, so "A && &B" gives 'B', and 0
    // means no key.
    char16_t key;
  } kCases[] = {
      {u"&Next", u'N'},  {u"B&rowse...", u'R'}, {u"I &agree", u'A'},     {u"Cancel", 0},
      {u"Tom && Jerry", 0}, {u"A && &B", u'B'}, {u"Trailing &", 0},      {u"&\u00e9tape", u'\u00c9'},
      {u"&\u0434\u0430\u043b\u0435\u0435", u'\u0414'},                  {u"&\u03bd\u03b1\u03b9", u'\u039d'},
  };
  for (const auto& c : kCases) EXPECT_EQ(AccessKeyOf(c.caption), c.key) << std::string(c.caption.begin(), c.caption.end());
}

struct ClashCase {
  const char* strings;   // the [strings.Deutsch] table
  const char* expected;  // the one warning's text after the manifest's path, or "" for none
};

// Each row is a table a translator could write.
const ClashCase kClashCases[] = {
    {"48 = \"&Weiter\"\n49 = \"&Abbrechen\"\n", ""},
    {"45 = \"Ich &stimme zu\"\n46 = \"Ich lehne &ab\"\n", ""},
    {"45 = \"&Annehmen\"\n46 = \"&ablehnen\"\n",
     "strings.Deutsch: string 45 and string 46 both use the access key \"A\" on the licence page"},
    {"104 = \"Deinstallieren (&C)\"\n49 = \"Abbre&chen\"\n",
     "strings.Deutsch: string 104 and string 49 both use the access key \"C\" on the must-uninstall page"},
    {"49 = \"&Oh nein\"\n",
     "strings.Deutsch: the OK button and string 49 both use the access key \"O\" on the password page"},
    {"79 = \"&Ja\"\n80 = \"&jein\"\n",
     "strings.Deutsch: string 79 and string 80 both use the access key \"J\" on the yes/no question"},
    {"95 = \"&Fertig\"\n85 = \"Protokoll &f\xC3\xBCr die Installation\"\n",
     "strings.Deutsch: string 95 and string 85 both use the access key \"F\" on the summary page"},
    {"45 = \"&&Annehmen\"\n46 = \"&Ablehnen\"\n", ""},
};

TEST(AccessKeys, ClashesOfATranslationAreWarnedAbout) {
  ScratchDir dir("access-keys");
  // Nothing is written to this path; it only names the manifest and so becomes the prefix of the
  // warnings.
  const std::string manifest = (dir.path() / "m.toml").string();
  for (const ClashCase& c : kClashCases) {
    BuildPlan plan = LoadManifestText(std::string("[product]\nname = \"Demo\"\n[strings]\n"
                                                  "languages = [\"English\", \"Deutsch\"]\n[strings.Deutsch]\n") +
                                          c.strings,
                                      manifest);
    if (!*c.expected) {
      EXPECT_TRUE(plan.warnings.empty()) << c.strings << (plan.warnings.empty() ? "" : plan.warnings[0]);
      continue;
    }
    // Stopping here on a wrong count keeps the next line from indexing an empty list.
    ASSERT_EQ(plan.warnings.size(), 1u) << c.strings;
    EXPECT_EQ(plan.warnings[0], manifest + ": " + c.expected);
  }
}

TEST(AccessKeys, ACaptionOnManyPagesIsWarnedAboutOnEach) {
  ScratchDir dir("access-keys-pages");
  const std::string manifest = (dir.path() / "m.toml").string();
  // "&Nope" replaces the English Cancel caption and takes the N that Next already uses.
  BuildPlan plan = LoadManifestText("[product]\nname = \"Demo\"\n[strings]\n49 = \"&Nope\"\n", manifest);
  // Next and Cancel share the language, greeting, readme and choose-directory pages.
  ASSERT_EQ(plan.warnings.size(), 4u);
  // A single clash of strings 48 and 49 must be reported once for each page that shows both.
  for (const std::string& w : plan.warnings) EXPECT_NE(w.find("strings.English: string 48 and string 49"), std::string::npos) << w;
}

}  // namespace

/*
 * Gathers the values for a product's winget manifests from the build plan and the request,
 * converts the product's texts to UTF-8 and checks each value against its rule. Control runs
 * straight through CheckedWingetFields, and the first broken rule ends it with an exception naming
 * the key to correct. The installer's fields come first; those of the locale are filled and
 * checked only for a submission.
 */
#include "builder/winget/winget_fields.h"

#include <set>
#include <stdexcept>

#include "builder/core/text.h"

namespace {

[[noreturn]] void Refuse(const std::string& key, const std::string& rule) {
  throw std::runtime_error("winget: " + key + ": " + rule);
}

// What the schemas' \s matches: a part of an identifier may hold none of them.
bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The dot is refused here because it separates the parts; CheckIdentifier handles it before
// asking.
bool InIdentifierPart(char32_t c) {
  return !IsWhiteSpace(c) && !IsControl(c) && std::u32string(U".\\/:*?\"<>|").find(c) == std::u32string::npos;
}

std::u32string CodePoints(const std::string& key, const std::string& utf8) {
  std::u32string cps;
  if (!text::Utf8ToCodePoints(utf8, &cps)) Refuse(key, "invalid UTF-8");
  return cps;
}

// Lengths count characters, as the schemas do, not bytes.
void CheckLength(const std::string& key, const char* field, const std::string& value, size_t min,
                 size_t max) {
  size_t n = CodePoints(key, value).size();
  // An empty required value gets its own message, as "this one has 0" would not tell the user that
  // the key is missing.
  if (n == 0 && min > 0)
    Refuse(key, std::string("missing: ") + field + " is required (" + std::to_string(min) + " to " +
                    std::to_string(max) + " characters)");
  if (n < min || n > max)
    Refuse(key, std::string(field) + " takes " + std::to_string(min) + " to " + std::to_string(max) +
                    " characters, this one has " + std::to_string(n));
}

// Walks the code points once, counting the parts and the length of the current one. "Acme.Tool"
// ends with parts 2 and length 4 and passes; "Acme" ends with parts 1 and is refused.
void CheckIdentifier(const std::string& key, const std::string& id) {
  const std::string rule = "\"" + id + "\" is no package identifier: 2 to 8 parts of 1 to 32 characters joined "
                           "by dots, without white space or \\ / : * ? \" < > |; give --id PUBLISHER.PRODUCT";
  std::u32string cps = CodePoints(key, id);
  if (cps.size() > 128) Refuse(key, rule);
  size_t parts = 1, length = 0;
  for (char32_t c : cps) {
    if (c == '.') {
      // Catches a leading dot and two dots in a row, since both close a part that has no
      // characters.
      if (length == 0) Refuse(key, rule);
      ++parts, length = 0;
    } else if (!InIdentifierPart(c) || ++length > 32) {
      Refuse(key, rule);
    }
  }
  // The last part has no dot after it, so a trailing dot shows up only here, as length 0.
  if (length == 0 || parts < 2 || parts > 8) Refuse(key, rule);
}

// Looser than an identifier part: spaces and dots may stand in a version, so "2.0 beta" passes.
void CheckVersion(const std::string& key, const std::string& version) {
  CheckLength(key, "PackageVersion", version, 1, 128);
  for (char32_t c : CodePoints(key, version))
    if (c < 0x20 || std::u32string(U"\\/:*?\"<>|").find(c) != std::u32string::npos)
      Refuse(key, "PackageVersion holds no control characters (a TAB among them) and none of \\ / : * ? \" < > |");
  // The version names a folder of the submission.
  if (version == "." || version == "..") Refuse(key, "\".\" and \"..\" are no version");
}

// ^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$, at most 20 characters.
void CheckLocale(const std::string& key, const std::string& locale) {
  // False for an empty part as well, which refuses "en-", "en--US" and an empty locale.
  auto letters = [](const std::string& s) {
    for (char c : s)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return !s.empty();
  };
  std::vector<std::string> parts;
  // Splits at the dashes and yields at least one part even for an empty string, so parts[0] exists
  // below.
  for (size_t start = 0;;) {
    size_t dash = locale.find('-', start);
    parts.push_back(locale.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  bool ok = locale.size() <= 20;
  for (const std::string& p : parts) ok = ok && letters(p);
  // Only reached when each part is non-empty and all letters, which is what allows reading
  // parts[0][0] and lowering its case with 0x20.
  if (ok) {
    // "en-US" is no singleton: its first part needs 2 or 3 letters, and the check of at most 8
    // starts at "US". In "i-abcdefghij" the 10 letters pass because the check starts after them,
    // while "x-abcdefghij" is refused. A lone "i" or "x" counts as an ordinary first part and is
    // too short.
    bool singleton = parts[0].size() == 1 && parts.size() > 1;
    char first = static_cast<char>(parts[0][0] | 0x20);
    // "i-" takes a subtag of any length after it; every other subtag has at most 8 letters.
    size_t from = singleton && first == 'i' ? 2 : 1;
    ok = singleton ? first == 'i' || first == 'x' : parts[0].size() >= 2 && parts[0].size() <= 3;
    for (size_t i = from; ok && i < parts.size(); ++i) ok = parts[i].size() <= 8;
  }
  if (!ok) Refuse(key, "\"" + locale + "\" is no locale such as en-US (letters in parts of at most 8, 20 in all)");
}

// ^([Hh][Tt][Tt][Pp][Ss]?)://.+$, at most 2048 characters; the '.' of the
// pattern matches no line break, and an address has no white space anyway.
void CheckUrl(const std::string& key, const std::string& url) {
  // Lowered only to compare the scheme without regard to case; the address itself keeps its
  // spelling.
  std::string lower;
  for (char c : url) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  // The length of the scheme prefix, or 0 when there is neither; https is 8, http 7. An address
  // that is nothing but its prefix is refused next.
  size_t rest = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
  if (rest == 0 || url.size() == rest) Refuse(key, "must be an http or https address");
  for (char32_t c : CodePoints(key, url))
    if (IsWhiteSpace(c) || IsControl(c)) Refuse(key, "an address holds no white space or control characters");
  // The steps above already ensure one character after the prefix, so only the upper limit can
  // fail here.
  CheckLength(key, "an address", url, rest + 1, 2048);
}

void CheckTags(const std::vector<std::string>& tags) {
  if (tags.size() > 16) Refuse("winget.tags", "Tags takes at most 16 tags");
  std::set<std::string> seen;
  for (const std::string& tag : tags) {
    CheckLength("winget.tags", "a tag", tag, 1, 40);
    // Compares exactly, so "Tool" and "tool" count as two tags.
    if (!seen.insert(tag).second) Refuse("winget.tags", "\"" + tag + "\" is listed twice");
  }
}

}  // namespace

// Dropped characters don't count towards the 32: "Foo & Bar 2.0" becomes "Foo&Bar20". The result
// is empty when no character qualifies, which callers must expect.
std::string WingetIdentifierPart(const std::string& utf8) {
  std::u32string part;
  std::u32string cps;
  text::Utf8ToCodePoints(utf8, &cps);
  for (char32_t c : cps)
    if (InIdentifierPart(c) && part.size() < 32) part += c;
  return text::CodePointsToUtf8(part);
}

WingetFields CheckedWingetFields(const BuildPlan& plan, const WingetRequest& r) {
  const PackageSettings& s = plan.settings;
  const WingetDetails& w = plan.winget;
  WingetFields f;
  f.name = text::Cp1252ToUtf8(s.productName);
  f.publisher = text::Cp1252ToUtf8(s.publisher);
  f.version = text::Cp1252ToUtf8(s.productVersion);
  // The uninstall key's name is what winget finds in the list of installed programs.
  f.productCode = s.uninstallKeyName.empty() ? f.name : text::Cp1252ToUtf8(s.uninstallKeyName);
  f.installerUrl = r.url;
  f.sha256 = r.sha256;

  // Follows the same precedence as the identifier below, so that an error names the option or key
  // the value really came from.
  const char* idKey = !r.identifier.empty() ? "--id" : !w.identifier.empty() ? "winget.identifier" : "product.name";
  f.identifier = !r.identifier.empty() ? r.identifier : w.identifier;
  if (f.identifier.empty()) {
    // Without a publisher the name serves for both parts, so product "Tool" gets "Tool.Tool".
    std::string owner = WingetIdentifierPart(f.publisher.empty() ? f.name : f.publisher);
    f.identifier = owner + "." + WingetIdentifierPart(f.name);
    // An empty owner makes the identifier start with a dot, which CheckIdentifier refuses; the
    // error should then point at the publisher rather than the name.
    if (owner.empty()) idKey = "product.publisher";
  }
  CheckIdentifier(idKey, f.identifier);
  CheckVersion("product.version", f.version);
  CheckUrl("--url", f.installerUrl);
  if (f.sha256.size() != 64 || f.sha256.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    Refuse("--installer", "the installer's SHA-256 must be 64 hexadecimal digits");
  // Has to mirror the choice made for productCode above.
  const char* codeKey = s.uninstallKeyName.empty() ? "product.name" : "uninstall.key";
  CheckLength(codeKey, "ProductCode", f.productCode, 1, 255);
  CheckLength("product.name", "AppsAndFeaturesEntries DisplayName", f.name, 1, 256);
  // The publisher is optional for the installer's entry, but a submission requires it below.
  if (!f.publisher.empty()) CheckLength("product.publisher", "AppsAndFeaturesEntries Publisher", f.publisher, 1, 256);
  // Without a submission the locale, licence, description, address and tag fields stay empty and
  // unchecked.
  if (!r.submission) return f;

  f.locale = w.locale;
  f.licence = w.licence;
  f.licenceUrl = w.licenceUrl;
  f.shortDescription = w.shortDescription;
  f.publisherUrl = w.publisherUrl;
  f.supportUrl = w.supportUrl;
  f.tags = w.tags;
  CheckLocale("winget.locale", f.locale);
  // Publisher and name are checked again because the locale's fields need at least 2 characters,
  // where the entry above accepts 1.
  CheckLength("product.publisher", "Publisher", f.publisher, 2, 256);
  CheckLength("product.name", "PackageName", f.name, 2, 256);
  CheckLength("winget.licence", "License", f.licence, 3, 512);
  CheckLength("winget.short_description", "ShortDescription", f.shortDescription, 3, 256);
  // The three addresses are optional: empty ones skip the check, which would refuse them.
  if (!f.licenceUrl.empty()) CheckUrl("winget.licence_url", f.licenceUrl);
  if (!f.publisherUrl.empty()) CheckUrl("winget.publisher_url", f.publisherUrl);
  if (!f.supportUrl.empty()) CheckUrl("winget.support_url", f.supportUrl);
  CheckTags(f.tags);
  return f;
}

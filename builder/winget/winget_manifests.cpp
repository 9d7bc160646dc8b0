#include "builder/winget/winget_manifests.h"

#include <cstdio>

#include "builder/core/text.h"

namespace {

const char kManifestVersion[] = "1.6.0";

// A double-quoted YAML scalar, so that no product name can change the
// structure: control characters, and those YAML reads as line breaks or
// refuses (C1 controls, U+2028/9, byte-order marks), become escapes.
std::string Quoted(const std::string& utf8) {
  std::u32string cps;
  text::Utf8ToCodePoints(utf8, &cps);
  std::string out = "\"";
  for (char32_t c : cps) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF ||
               c == 0xFFFE || c == 0xFFFF) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(c));
      out += esc;
    } else {
      out += text::CodePointsToUtf8(std::u32string(1, c));
    }
  }
  return out + "\"";
}

std::string Header(const char* type) {
  return std::string("# yaml-language-server: $schema=https://aka.ms/winget-manifest.") + type + "." +
         kManifestVersion + ".schema.json\n";
}

std::string Identity(const WingetFields& f) {
  return "PackageIdentifier: " + Quoted(f.identifier) + "\nPackageVersion: " + Quoted(f.version) + "\n";
}

std::string Footer(const char* type) {
  return std::string("ManifestType: ") + type + "\nManifestVersion: " + kManifestVersion + "\n";
}

std::string Optional(const char* field, const std::string& value) {
  return value.empty() ? "" : std::string(field) + ": " + Quoted(value) + "\n";
}

// The texts a user sees in winget, in the defaultLocale manifest or the singleton.
std::string LocaleFields(const WingetFields& f) {
  std::string y = "PackageLocale: " + Quoted(f.locale) + "\n";
  y += "Publisher: " + Quoted(f.publisher) + "\n";
  y += Optional("PublisherUrl", f.publisherUrl);
  y += Optional("PublisherSupportUrl", f.supportUrl);
  y += "PackageName: " + Quoted(f.name) + "\n";
  y += "License: " + Quoted(f.licence) + "\n";
  y += Optional("LicenseUrl", f.licenceUrl);
  y += "ShortDescription: " + Quoted(f.shortDescription) + "\n";
  if (!f.tags.empty()) {
    y += "Tags:\n";
    for (const std::string& tag : f.tags) y += "- " + Quoted(tag) + "\n";
  }
  return y;
}

// How winget runs the installer and finds the product it installed.
std::string InstallerFields(const WingetFields& f) {
  std::string y = "InstallerType: exe\n";
  y += "Scope: machine\n";
  y += "InstallModes:\n- interactive\n- silent\n- silentWithProgress\n";
  // Automatic mode shows its progress window; there is no quieter one.
  y += "InstallerSwitches:\n";
  y += "  Silent: \"/a\"\n";
  y += "  SilentWithProgress: \"/a\"\n";
  y += "  InstallLocation: \"/d:\\\"<INSTALLPATH>\\\"\"\n";
  // Every installation ends with exit code 1, failed or not: Install.LOG tells.
  y += "InstallerSuccessCodes:\n- 1\n";
  y += "UpgradeBehavior: install\n";
  // The runtime's application manifest asks for administrator rights.
  y += "ElevationRequirement: elevationRequired\n";
  y += "ProductCode: " + Quoted(f.productCode) + "\n";
  y += "AppsAndFeaturesEntries:\n";
  y += "- DisplayName: " + Quoted(f.name) + "\n";
  if (!f.publisher.empty()) y += "  Publisher: " + Quoted(f.publisher) + "\n";
  y += "  DisplayVersion: " + Quoted(f.version) + "\n";
  y += "  ProductCode: " + Quoted(f.productCode) + "\n";
  y += "Installers:\n";
  y += "- Architecture: x86\n";
  y += "  InstallerUrl: " + Quoted(f.installerUrl) + "\n";
  y += "  InstallerSha256: " + f.sha256 + "\n";
  return y;
}

}  // namespace

std::string WingetInstallerManifest(const WingetFields& f) {
  return Header("installer") + Identity(f) + InstallerFields(f) + Footer("installer");
}

std::string WingetVersionManifest(const WingetFields& f) {
  return Header("version") + Identity(f) + "DefaultLocale: " + Quoted(f.locale) + "\n" + Footer("version");
}

std::string WingetDefaultLocaleManifest(const WingetFields& f) {
  return Header("defaultLocale") + Identity(f) + LocaleFields(f) + Footer("defaultLocale");
}

std::string WingetSingletonManifest(const WingetFields& f) {
  return Header("singleton") + Identity(f) + LocaleFields(f) + InstallerFields(f) + Footer("singleton");
}

std::string WingetSubmissionFolder(const WingetFields& f) {
  // The letter folder is the identifier's first character in lower case.
  std::u32string cps;
  text::Utf8ToCodePoints(f.identifier, &cps);
  char32_t first = cps.empty() ? U'_' : cps[0];
  if ((first >= 'A' && first <= 'Z') || (first >= 0xC0 && first <= 0xDE && first != 0xD7)) first += 0x20;
  else if (first == 0x160 || first == 0x17D || first == 0x152) first += 1;  // Š Ž Œ
  else if (first == 0x178) first = 0xFF;                                   // Ÿ
  std::string id = f.identifier;
  for (char& c : id)
    if (c == '.') c = '/';
  return "manifests/" + text::CodePointsToUtf8(std::u32string(1, first)) + "/" + id + "/" + f.version;
}

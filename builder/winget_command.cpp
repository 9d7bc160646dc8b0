/*
 * Builds winget's installer manifest as YAML text and prints it. RunWinget reads the arguments,
 * loads the build plan, picks the installer file and hashes it, then hands plan and request to
 * WingetManifest. That function converts the plan's CP-1252 texts to UTF-8, derives an identifier
 * if none was given, checks the fields and only then writes YAML. Bad arguments give the usage
 * text and exit code 2; values that cannot be used throw std::runtime_error.
 */
#include "builder/winget_command.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "builder/file_digest.h"
#include "builder/text.h"

namespace {

const char kUsage[] = "usage: keelhold-build winget MANIFEST --url URL [--installer FILE] [--id PUBLISHER.PRODUCT]\n";

// A double-quoted YAML scalar, so that no product name can change the structure.
std::string Quoted(const std::string& utf8) {
  // Works byte by byte: quotes and backslashes get a backslash, control bytes become \xNN (a tab
  // gives \x09). Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay whole.
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// The space is refused too, since only bytes above 0x20 pass, and so is the dot, which separates
// segments.
bool IdentifierChar(unsigned char c) {
  return c > 0x20 && c != 0x7F && std::string(".\\/:*?\"<>|").find(char(c)) == std::string::npos;
}

// One segment of a package identifier: the text without the characters winget refuses.
std::string Segment(const std::string& utf8) {
  std::string out;
  for (unsigned char c : utf8)
    if (IdentifierChar(c)) out += char(c);
  // At most 32 characters; never cut inside a UTF-8 sequence.
  size_t chars = 0, i = 0;
  // Counts only bytes that start a character. The loop stops right after the 32nd start byte, so
  // the next loop takes in its continuation bytes: 32 two-byte letters stop at i = 63 and end at
  // 64.
  for (; i < out.size() && chars < 32; ++i) chars += (static_cast<unsigned char>(out[i]) & 0xC0) != 0x80;
  while (i < out.size() && (static_cast<unsigned char>(out[i]) & 0xC0) == 0x80) ++i;
  return out.substr(0, i);
}

// Reuses Segment as the test: a part that Segment would change has a refused character or is over
// 32 characters long. An empty part, as in "A..B", fails too.
bool ValidIdentifier(const std::string& id) {
  size_t segments = 0;
  for (size_t start = 0;; ++segments) {
    size_t dot = id.find('.', start);
    std::string part = id.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (part.empty() || Segment(part) != part) return false;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // The break skips the last ++segments, so the variable holds the number of dots: "A.B" ends with
  // 1, which is 2 segments. The 128 limit counts bytes.
  return segments + 1 >= 2 && segments + 1 <= 8 && id.size() <= 128;
}

bool ValidUrl(const std::string& url) {
  auto starts = [&](const char* scheme) {
    size_t n = std::strlen(scheme);
    // Refuses a bare scheme and keeps url[i] below within the string.
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return url.size() <= 2048 && (starts("https://") || starts("http://"));
}

}  // namespace

std::string WingetManifest(const BuildPlan& plan, const WingetRequest& r) {
  const PackageSettings& s = plan.settings;
  const std::string product = text::Cp1252ToUtf8(s.productName);
  const std::string publisher = text::Cp1252ToUtf8(s.publisher);
  const std::string version = text::Cp1252ToUtf8(s.productVersion);
  // The uninstall key's name is what winget finds in the list of installed programs.
  const std::string key = s.uninstallKeyName.empty() ? product : text::Cp1252ToUtf8(s.uninstallKeyName);
  std::string id = r.identifier;
  // Without a publisher the product serves as both halves: "My App" gives "MyApp.MyApp". If
  // nothing is left of a name, the empty segment fails the check below.
  if (id.empty()) id = Segment(publisher.empty() ? product : publisher) + "." + Segment(product);
  if (!ValidIdentifier(id))
    throw std::runtime_error("winget: \"" + id + "\" is no package identifier; give --id PUBLISHER.PRODUCT");
  if (version.empty() || version.size() > 128 || version.find_first_of("\\/:*?\"<>|") != std::string::npos)
    throw std::runtime_error("winget: product.version must be set, without \\ / : * ? \" < > |");
  if (!ValidUrl(r.url)) throw std::runtime_error("winget: --url must be an http or https address");
  if (r.sha256.size() != 64 || r.sha256.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw std::runtime_error("winget: the installer's SHA-256 must be 64 hexadecimal digits");
  if (key.size() > 255) throw std::runtime_error("winget: the uninstall key's name exceeds 255 characters");

  std::string y = "# yaml-language-server: $schema=https://aka.ms/winget-manifest.installer.1.6.0.schema.json\n";
  y += "PackageIdentifier: " + Quoted(id) + "\n";
  y += "PackageVersion: " + Quoted(version) + "\n";
  y += "InstallerType: exe\n";
  y += "Scope: machine\n";
  y += "InstallModes:\n- interactive\n- silent\n- silentWithProgress\n";
  // Automatic mode shows its progress window; there is no quieter one.
  y += "InstallerSwitches:\n";
  y += "  Silent: \"/a\"\n";
  y += "  SilentWithProgress: \"/a\"\n";
  // After C++ and YAML unescaping this is /d:"<INSTALLPATH>"; winget puts the chosen folder in
  // place of the token, and the quotes keep a path with spaces in one argument.
  y += "  InstallLocation: \"/d:\\\"<INSTALLPATH>\\\"\"\n";
  // Every installation ends with exit code 1, failed or not: Install.LOG tells.
  y += "InstallerSuccessCodes:\n- 1\n";
  y += "UpgradeBehavior: install\n";
  // The runtime's application manifest asks for administrator rights.
  y += "ElevationRequirement: elevationRequired\n";
  // Must be the same key as in the AppsAndFeaturesEntries below, because winget matches the
  // installed program by it.
  y += "ProductCode: " + Quoted(key) + "\n";
  y += "AppsAndFeaturesEntries:\n";
  y += "- DisplayName: " + Quoted(product) + "\n";
  if (!publisher.empty()) y += "  Publisher: " + Quoted(publisher) + "\n";
  y += "  DisplayVersion: " + Quoted(version) + "\n";
  y += "  ProductCode: " + Quoted(key) + "\n";
  y += "Installers:\n";
  y += "- Architecture: x86\n";
  y += "  InstallerUrl: " + Quoted(r.url) + "\n";
  y += "  InstallerSha256: " + r.sha256 + "\n";
  y += "ManifestType: installer\n";
  y += "ManifestVersion: 1.6.0\n";
  return y;
}

int RunWinget(const std::vector<std::string>& args) {
  std::string manifest, installer;
  WingetRequest request;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that comes last has no value, so it matches no branch and ends in the usage text,
    // as does a second manifest name.
    if (a == "--url" && i + 1 < args.size()) request.url = args[++i];
    else if (a == "--installer" && i + 1 < args.size()) installer = args[++i];
    else if (a == "--id" && i + 1 < args.size()) request.identifier = args[++i];
    else if (!a.empty() && a[0] != '-' && manifest.empty()) manifest = a;
    else return std::fputs(kUsage, stderr), 2;
  }
  if (manifest.empty() || request.url.empty()) return std::fputs(kUsage, stderr), 2;
  BuildPlan plan = LoadManifest(manifest);
  if (installer.empty()) installer = plan.outputPath;
  std::error_code ec;
  // With the error_code overload an unreadable path counts as no file and gives the message below
  // instead of a filesystem exception.
  if (installer.empty() || !std::filesystem::is_regular_file(std::filesystem::u8path(installer), ec))
    throw std::runtime_error("winget: no installer to hash: build it, then give --installer FILE");
  request.sha256 = Sha256OfFile(installer);
  // The text is complete before anything is printed, so a throw in WingetManifest leaves stdout
  // empty.
  std::fputs(WingetManifest(plan, request).c_str(), stdout);
  return 0;
}

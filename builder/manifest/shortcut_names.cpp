/*
 * Replays, without writing anything, the shortcut requests an installation would make, and stops
 * the build at the first link requested twice. For every language the requests of files,
 * uninstaller, log and shortcut entries are gathered in turn and handed to one Links object. It
 * keeps a map from place and name to the source of the request, so a second claim on the same link
 * can name the first. String texts have to be expanded beforehand, since they decide the final
 * link names.
 */
#include "builder/manifest/shortcut_names.h"

#include <map>

#include "builder/core/text.h"
#include "package/product_flags.h"

namespace {

constexpr uint32_t kKindInstall = 0, kKindStartup = 5;
constexpr uint32_t kDesktopFlag = 0x1, kStartMenuFlag = 0x2;

// The name as a file name compares: without the narrow-path mark, case aside.
std::string Comparable(std::string s) {
  // "|Tools/App" and "tools\app" both compare as "tools\app". Folding is limited to A to Z, which
  // leaves the bytes of multi-byte UTF-8 characters whole.
  if (!s.empty() && s[0] == '|') s.erase(0, 1);
  for (char& c : s) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

struct Request {
  bool desktop = false, startMenu = false, startup = false;
  std::string otherFolder;  // package form, as written
  std::string name;         // UTF-8
  std::string key;          // for messages: files[0].source, shortcut[2].name, flags.x
  std::string what;         // and what it adds: the file, the entry's target
};

class Links {
 public:
  explicit Links(const std::string& manifest) : manifest_(manifest) {}

  // One request may ask for several places, and each is claimed separately: the same name on the
  // desktop and in the start menu is no clash.
  void Add(const Request& r) {
    if (r.desktop) Claim("the desktop", "desktop", r);
    if (r.startMenu) Claim("the start-menu folder", "start menu", r);
    if (r.startup) Claim("the startup folder", "startup", r);
    // The "folder:" prefix keeps a folder written as "desktop" apart from the desktop itself. The
    // converted text is for the message; the comparison uses the folder as written.
    if (!r.otherFolder.empty()) Claim(text::Cp1252ToUtf8(r.otherFolder), "folder:" + Comparable(r.otherFolder), r);
  }

 private:
  void Claim(const std::string& placeName, const std::string& place, const Request& r) {
    std::string source = r.key + (r.what.empty() ? "" : " (" + r.what + ")");
    // emplace leaves an existing entry alone, so on a clash it->second still holds the earlier
    // source for the message.
    auto [it, fresh] = made_.emplace(place + "|" + Comparable(r.name), source);
    if (fresh) return;
    throw ManifestError(manifest_ + ": " + r.key + ": the shortcut \"" + r.name + "\" in " + placeName + " for " +
                        (r.what.empty() ? "it" : r.what) + " would also be made by " + it->second +
                        ": give each its own name (label), or name the one file of a folder that gets it "
                        "(shortcut_file)");
  }

  // Held by reference, so the path must outlive this object.
  const std::string& manifest_;
  std::map<std::string, std::string> made_;
};

// A shortcut of an unlabelled file is named by string 38 and the file's name,
// which differ wherever the file names do.
std::string FileShortcutName(const FileEntry& e, const std::u16string& unnamedFormat) {
  if (!e.label.empty()) return e.label;
  // Without a backslash rfind gives npos, and adding 1 wraps to 0, so the whole name is taken.
  std::string file = e.name.substr(e.name.rfind('\\') + 1);
  if (!file.empty() && file[0] == '|') file.erase(0, 1);
  std::string format = text::Utf16ToUtf8(unnamedFormat);
  size_t at = format.find("%s");
  // The format "Run %s" and the file app.exe give "Run app.exe"; a format without "%s" gets the
  // file name appended.
  return at == std::string::npos ? format + file : format.substr(0, at) + file + format.substr(at + 2);
}

// A language string as the installer shows it, with the product's names in.
std::string Expanded(const std::u16string& string, const PackageSettings& s) {
  std::string out = text::Utf16ToUtf8(string);
  const std::string product = text::Cp1252ToUtf8(s.productName);
  const std::string description = s.description.empty() ? product : text::Cp1252ToUtf8(s.description);
  // The search resumes after the inserted value, so a product name that itself contains
  // "<product>" cannot loop forever.
  for (auto [tag, value] : {std::pair<std::string, std::string>{"<product>", product}, {"<description>", description}})
    for (size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at + value.size()))
      out.replace(at, tag.size(), value);
  return out;
}

}  // namespace

void CheckShortcutsUnique(const BuildPlan& plan, const std::string& manifestPath) {
  const PackageSettings& s = plan.settings;
  // Each language names the uninstaller's and the log's shortcuts its own way.
  for (size_t lang = 0; lang < s.languages.size(); ++lang) {
    // A string number or language missing from the table reads as empty text instead of running
    // past the end.
    auto text = [&](size_t number) {
      return number < s.strings.size() && lang < s.strings[number].size() ? s.strings[number][lang] : u"";
    };
    // A new object for each language: kept across languages, it would report a file's shortcut as
    // a clash with itself.
    Links links(manifestPath);
    for (const FileEntry& e : plan.files) {
      bool forFile = e.kind == kKindInstall && (e.flags & (kDesktopFlag | kStartMenuFlag));
      // The shortcut flags count on their own for installed files; a startup file asks for a link
      // without them.
      if (!forFile && e.kind != kKindStartup) continue;
      Request r;
      r.desktop = e.flags & kDesktopFlag;
      r.startMenu = e.flags & kStartMenuFlag;
      r.startup = e.kind == kKindStartup;
      r.name = FileShortcutName(e, text(38));
      r.key = e.entry;
      r.what = e.name[0] == '|' ? e.name.substr(1) : e.name;
      links.Add(r);
    }
    // In the installer's order: the files' requests, its own, then the [[shortcut]] entries.
    const std::string uninstaller = Expanded(text(33), s), log = Expanded(text(86), s);
    const uint64_t f = s.productFlags;
    // The uninstaller's shortcuts share one name but go to different places, so they can clash
    // with other requests and not with one another.
    if (f & pkg::kFlagUninstaller) {
      if (f & pkg::kFlagUninstallerStartMenuShortcut)
        links.Add({false, true, false, "", uninstaller, "flags.uninstaller_start_menu_shortcut", "the uninstaller"});
      if (f & pkg::kFlagUninstallerDesktopShortcut)
        links.Add({true, false, false, "", uninstaller, "flags.uninstaller_desktop_shortcut", "the uninstaller"});
      if (f & pkg::kFlagUninstallerFolderShortcut)
        links.Add({false, false, false, "%UninstallDir%", uninstaller, "flags.uninstaller_folder_shortcut", "the uninstaller"});
    }
    if (f & pkg::kFlagLogShortcut) links.Add({false, true, false, "", log, "flags.log_start_menu_shortcut", "Install.LOG"});
    for (size_t i = 0; i < s.shortcuts.size(); ++i) {
      const ShortcutEntry& e = s.shortcuts[i];
      Request r{e.desktop != 0, e.startMenu != 0, e.startup != 0, e.otherFolder, e.name,
                "shortcut[" + std::to_string(i) + "].name", text::Cp1252ToUtf8(e.target)};
      links.Add(r);
    }
  }
}

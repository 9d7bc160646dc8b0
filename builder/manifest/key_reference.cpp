/*
 * Builds the manifest reference as one Markdown text from the tables of keys, flags, file kinds
 * and default strings. Scalar keys and section keys are first gathered as rows by section, because
 * both tables can add to the same section, and are written once both have been walked. The
 * [crash], [winget] and [flags] tables, the file kinds and the default strings then go straight to
 * the output in a fixed order.
 */
#include "builder/manifest/key_reference.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "builder/manifest/crash_keys.h"
#include "builder/translations/default_strings.h"
#include "builder/manifest/file_kinds.h"
#include "builder/manifest/flag_names.h"
#include "builder/manifest/manifest_keys.h"
#include "builder/manifest/section_keys.h"
#include "builder/manifest/winget_keys.h"

namespace {

std::string Values(const EnumName* names) {
  std::string out;
  // A null list gives an empty text; otherwise the entry with a null name ends the walk, so every
  // list needs one.
  for (const EnumName* e = names; e && e->name; ++e)
    out += std::string(out.empty() ? "" : ", ") + "`\"" + e->name + "\"`";
  return out;
}

const char* KindText(KeyKind k) {
  // There is no default label, so a compiler can warn when a new kind has no text here. The return
  // below the switch covers values outside the enumeration.
  switch (k) {
    case KeyKind::kText: return "text (code page 1252)";
    case KeyKind::kPath: return "path";
    case KeyKind::kUtf8: return "text";
    case KeyKind::kWide: return "text (Unicode)";
    case KeyKind::kVersion8: return "version text";
    case KeyKind::kInt: return "integer";
    case KeyKind::kFloat: return "number";
    case KeyKind::kBool: return "boolean";
    case KeyKind::kColour: return "colour";
    case KeyKind::kEnum: return "choice";
    case KeyKind::kDate: return "date-time";
    case KeyKind::kFile: return "file";
    case KeyKind::kBitmap: return ".bmp file";
    case KeyKind::kFileList: return "array of files";
  }
  return "";
}

const char* ShapeText(ValueShape shape) {
  switch (shape) {
    case ValueShape::kString: return "text";
    case ValueShape::kStrings: return "text or array of texts";
    case ValueShape::kBoolean: return "boolean";
    case ValueShape::kInteger: return "integer";
    case ValueShape::kChoice: return "choice";
    case ValueShape::kChoiceOrInteger: return "choice or integer";
    case ValueShape::kAttributes: return "array of names or integer";
    case ValueShape::kStamp: return "date-time";
  }
  return "";
}

std::string Escape(const std::string& s) {
  std::string out;
  // A bare bar would end the table cell, so "a|b" is written as "a\|b".
  for (char c : s) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

}  // namespace

std::string KeyReferenceMarkdown() {
  std::ostringstream md;
  // Sections in the order their first key appears: the settings, then the rest.
  std::map<std::string, std::vector<std::string>> rows;
  // The map sorts its sections by name, so this list alone keeps the order in which they first
  // appeared.
  std::vector<std::string> order;
  auto add = [&](const std::string& section, const std::string& row) {
    // Must come before the next line, whose rows[section] creates the entry and would make each
    // section look known already.
    if (!rows.count(section)) order.push_back(section);
    rows[section].push_back(row);
  };
  for (int i = 0; i < kManifestKeyCount; ++i) {
    const ManifestKey* k = &kManifestKeys[i];
    std::string key = k->key;
    std::string meaning = k->meaning;
    if (k->kind == KeyKind::kEnum) meaning += "; one of " + Values(k->names);
    // The section is the part before the first dot: "uninstall.file_name" goes under [uninstall].
    add("[" + key.substr(0, key.find('.')) + "]",
        "| `" + key + "` | " + KindText(k->kind) + " | " + Escape(k->defaultText) + " | " + Escape(meaning) +
            " (field " + std::to_string(k->field) + ") |");
  }
  for (int i = 0; i < kSectionKeyCount; ++i) {
    const SectionKey& k = kSectionKeys[i];
    std::string key = k.key, section = key.substr(0, key.find('.'));
    std::string meaning = k.meaning;
    if (k.names) meaning += "; " + Values(k.names);
    // Double brackets mark an array of tables, so a list and a plain table of the same name would
    // get separate headings.
    add(k.list ? "[[" + section + "]]" : "[" + section + "]",
        "| `" + key + "` | " + ShapeText(k.shape) + " | " + Escape(k.defaultText) + " | " + Escape(meaning) + " |");
  }
  for (const std::string& section : order) {
    md << "### " << section << "\n\n| Key | Type | Default | Meaning |\n|---|---|---|---|\n";
    for (const std::string& row : rows[section]) md << row << "\n";
    md << "\n";
  }
  md << "### [crash]\n\n| Key | Type | Default | Meaning |\n|---|---|---|---|\n";
  for (int i = 0; i < kCrashKeyCount; ++i) {
    const CrashKey& k = kCrashKeys[i];
    // The default stands in quotes so that an empty one shows as "" and not as a blank cell.
    md << "| `" << k.key << "` | text (code page 1252) | \"" << Escape(k.value) << "\" | " << Escape(k.meaning)
       << " (string " << k.stringNumber << ") |\n";
  }
  md << "\n### [winget]\n\n| Key | Type | Default | Meaning |\n|---|---|---|---|\n";
  for (int i = 0; i < kWingetKeyCount; ++i) {
    const WingetKey& k = kWingetKeys[i];
    md << "| `" << k.key << "` | " << (k.text ? "text" : "array of texts") << " | " << Escape(k.defaultText)
       << " | " << Escape(k.meaning) << " |\n";
  }
  md << "\n### [flags]\n\n| Key | Default | Meaning |\n|---|---|---|\n";
  for (int i = 0; i < kFlagNameCount; ++i) {
    const FlagName& f = kFlagNames[i];
    bool on = f.defaultOn;
    // The longest possible text, "ProductFlags2 0x" with 16 digits, takes 32 characters and the
    // terminator, so 40 bytes hold it.
    char bit[40];
    std::snprintf(bit, sizeof bit, f.word == 1 ? "ProductFlags 0x%016llX" : "ProductFlags2 0x%llX",
                  static_cast<unsigned long long>(f.bit));
    md << "| `flags." << f.key << "` | " << (on ? "true" : "false") << " | " << Escape(f.meaning)
       << " (" << bit << ") |\n";
  }
  md << "\n### File kinds (`[[files]] kind`)\n\n" << Values(kFileKindNames) << "\n\n";
  md << "### Default English strings\n\n| Number | Text |\n|---|---|\n";
  for (int i = 0; i < kDefaultStringCount; ++i) {
    std::string t = kDefaultStrings[i].text;
    std::string shown;
    // A real line break would end the table row, so it is shown as the two characters \n, and a
    // bar is escaped as in Escape.
    for (char c : t) shown += c == '\n' ? std::string("\\n") : c == '|' ? std::string("\\|") : std::string(1, c);
    md << "| " << kDefaultStrings[i].number << " | " << shown << " |\n";
  }
  return md.str();
}

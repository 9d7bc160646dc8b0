#include "builder/commands/inspect_command.h"
#include "builder/pe/signature_info.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "builder/core/text.h"
#include "package/checksum.h"
#include "package/format.h"
#include "package/package_reader.h"
#include "package/password_format.h"
#include "package/settings_fields.h"

// Decoding goes through the runtime's own reader, so what inspect shows is
// what an installer reads; this file only prints.

namespace {

using pkg::FieldKind;

std::string Narrow(const String& s) {
  std::string raw(s.Data() ? s.Data() : "", static_cast<size_t>(s.Len()));
  if (!raw.empty() && raw[0] == '|') return raw.substr(1);  // the UTF-8 path form
  std::u16string probe;
  if (!text::IsAscii(raw) && text::Utf8ToUtf16(raw, &probe)) return raw;
  return text::Cp1252ToUtf8(raw);
}

std::string Wide(const String& s) {
  std::u16string w;
  for (int i = 0; i < s.WLen(); ++i) w.push_back(static_cast<char16_t>(s.AtW(i)));
  return text::Utf16ToUtf8(w);
}

std::string Hex(uint64_t v, int digits) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%0*" PRIX64, digits, v);
  return b;
}

// Writes the same tree as text or JSON.
class Printer {
 public:
  explicit Printer(bool json) : json_(json) {}

  void Open(const std::string& name, bool array = false) {
    Key(name);
    if (json_) {
      out_ << (array ? "[" : "{");
      first_ = true;
    } else {
      out_ << Indent() << name << ":\n";
    }
    stack_.push_back(array);
    ++depth_;
  }
  void OpenItem() {
    if (json_) {
      Comma();
      out_ << "{";
      first_ = true;
    } else {
      out_ << Indent() << "-\n";
    }
    stack_.push_back(false);
    ++depth_;
  }
  void Close() {
    --depth_;
    bool array = stack_.back();
    stack_.pop_back();
    if (json_) {
      out_ << (array ? "]" : "}");
      first_ = false;
    }
  }
  void Number(const std::string& name, uint64_t v, bool hex = false, int digits = 8) {
    Key(name);
    if (json_)
      out_ << v;
    else
      out_ << Indent() << name << " = " << (hex ? Hex(v, digits) : std::to_string(v)) << "\n";
  }
  void Signed(const std::string& name, int64_t v) {
    Key(name);
    if (json_)
      out_ << v;
    else
      out_ << Indent() << name << " = " << v << "\n";
  }
  void Real(const std::string& name, double v) {
    Key(name);
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    if (json_)
      out_ << b;
    else
      out_ << Indent() << name << " = " << b << "\n";
  }
  void Text(const std::string& name, const std::string& utf8) {
    Key(name);
    if (json_)
      out_ << Quote(utf8);
    else
      out_ << Indent() << name << " = " << Quote(utf8, false) << "\n";
  }
  void Blob(const std::string& name, const String& bytes) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.Data());
    size_t n = static_cast<size_t>(bytes.Len());
    uint32_t sum = pkg::PackageChecksum(p, n);
    if (json_) {
      Open(name);
      Number("size", n);
      Number("checksum", sum);
      Close();
    } else {
      Key(name);
      out_ << Indent() << name << " = " << n << " bytes, checksum " << Hex(sum, 8) << "\n";
    }
  }
  void Time(const std::string& name, const pkg::PackageDateTime& t) {
    char b[64];
    if (t.month == 0)
      std::snprintf(b, sizeof b, "none");
    else if (t.hour < 0)
      std::snprintf(b, sizeof b, "%04d-%02d-%02d", t.year, t.month, t.day);
    else
      std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                    t.second);
    Text(name, b);
  }
  std::string Finish() {
    if (json_) out_ << "\n";
    return out_.str();
  }
  bool json() const { return json_; }

 private:
  void Comma() {
    if (!first_) out_ << ",";
    first_ = false;
  }
  void Key(const std::string& name) {
    if (!json_) return;
    Comma();
    if (stack_.empty() || !stack_.back()) out_ << Quote(name) << ":";
  }
  std::string Indent() const { return std::string(2 * depth_, ' '); }
  // JSON escapes every backslash; the text form keeps paths readable.
  static std::string Quote(const std::string& s, bool json = true) {
    std::string q = "\"";
    for (unsigned char c : s) {
      if (c == '"' || (json && c == '\\')) {
        q += '\\';
        q += static_cast<char>(c);
      } else if (c < 0x20) {
        char b[8];
        if (!json && (c == '\r' || c == '\n'))
          std::snprintf(b, sizeof b, "%s", c == '\r' ? "\\r" : "\\n");
        else
          std::snprintf(b, sizeof b, "\\u%04x", c);
        q += b;
      } else {
        q += static_cast<char>(c);
      }
    }
    return q + "\"";
  }

  bool json_;
  std::ostringstream out_;
  std::vector<bool> stack_;
  int depth_ = 0;
  bool first_ = true;
};

// Rows that the package does not hold (gated off) are not shown.
bool Present(const pkg::PackageSettings& s, size_t row) {
  const pkg::SettingsField& f = pkg::kSettingsFields[row];
  if (f.gate == pkg::FieldGate::ProductFlag) return (s.productFlags & f.flag) != 0;
  if (f.gate != pkg::FieldGate::LeadNonZero) return true;
  size_t lead = row;
  while (lead > 0 && pkg::kSettingsFields[lead - 1].number == f.number) --lead;
  pkg::SettingValue v;
  pkg::GetSettingValue(s, pkg::kSettingsFields[lead].name, v);
  return v.number != 0 || (v.text && !v.text->IsEmpty());
}

void PrintSettings(Printer& p, const pkg::PackageSettings& s) {
  p.Open("settings");
  for (size_t i = 0; i < pkg::kSettingsFieldRows; ++i) {
    const pkg::SettingsField& f = pkg::kSettingsFields[i];
    pkg::SettingValue v;
    if (!pkg::GetSettingValue(s, f.name, v) || !Present(s, i)) continue;
    if (std::string(f.name) == "password") {
      // Reviewers see that there is one, never what it is.
      p.Text(f.name, v.text->IsEmpty() ? "" : pkg::IsHashedPassword(*v.text) ? "(hashed)" : "(set)");
      continue;
    }
    switch (f.kind) {
      case FieldKind::U64: p.Number(f.name, v.number, std::string(f.name) == "product_flags", 16); break;
      case FieldKind::U8:
      case FieldKind::U16:
      case FieldKind::U32: p.Number(f.name, v.number, f.name == std::string("title_colour") ||
                                                         f.name == std::string("top_colour") ||
                                                         f.name == std::string("bottom_colour") ||
                                                         f.name == std::string("copyright_colour")); break;
      case FieldKind::F64: p.Real(f.name, v.real); break;
      case FieldKind::DateTime: p.Time(f.name, *v.time); break;
      case FieldKind::ZString:
      case FieldKind::Blob8:
        p.Text(f.name, Narrow(*v.text));
        break;
      case FieldKind::WZString: p.Text(f.name, Wide(*v.text)); break;
      case FieldKind::Blob16:
      case FieldKind::Blob32:
      case FieldKind::Bytes:
        if (std::string(f.name) == "greeting_link")
          p.Text(f.name, Narrow(*v.text));
        else
          p.Blob(f.name, *v.text);
        break;
      default: break;
    }
  }
  p.Open("licence_texts", true);
  for (int i = 0; i < s.licenceTexts.Count(); ++i) p.Blob("-", s.licenceTexts[i]);
  p.Close();
  p.Open("readme_texts", true);
  for (int i = 0; i < s.readmeTexts.Count(); ++i) p.Blob("-", s.readmeTexts[i]);
  p.Close();
  p.Open("deletions", true);
  for (int i = 0; i < s.deletions.Count(); ++i) {
    const pkg::FileDeletion& d = s.deletions[i];
    p.OpenItem();
    p.Text("pattern", Narrow(d.pattern));
    p.Number("date_condition", d.dateCondition);
    p.Text("date", Narrow(d.date));
    p.Number("flags", d.flags, true, 2);
    p.Close();
  }
  p.Close();
  p.Open("associations", true);
  for (int i = 0; i < s.associations.Count(); ++i) {
    const pkg::FileAssociation& a = s.associations[i];
    p.OpenItem();
    p.Number("kind", a.kind);
    p.Text("extension", Narrow(a.extension));
    p.Text("class", Narrow(a.className));
    p.Text("description", Narrow(a.description));
    p.Text("verb", Narrow(a.verb));
    p.Text("verb_label", Narrow(a.verbLabel));
    p.Text("command", Narrow(a.command));
    p.Text("language", Wide(a.language));
    p.Text("icon", Narrow(a.icon));
    p.Close();
  }
  p.Close();
  p.Open("shortcuts", true);
  for (int i = 0; i < s.shortcuts.Count(); ++i) {
    const pkg::ShortcutRequest& e = s.shortcuts[i];
    p.OpenItem();
    p.Text("target", Narrow(e.target));
    p.Text("name", Narrow(e.name));
    p.Text("icon", Narrow(e.icon));
    p.Text("arguments", Narrow(e.arguments));
    p.Text("working_folder", Narrow(e.workingFolder));
    p.Number("desktop", e.desktop);
    p.Number("start_menu", e.startMenu);
    p.Number("startup", e.startup);
    p.Text("other_folder", Narrow(e.otherFolder));
    p.Number("show_mode", e.showMode);
    p.Number("permanent", e.permanent);
    p.Close();
  }
  p.Close();
  p.Open("uninstall_values", true);
  for (int i = 0; i < s.uninstallValues.Count(); ++i) {
    const pkg::UninstallValue& v = s.uninstallValues[i];
    p.OpenItem();
    p.Text("name", Narrow(v.name));
    p.Number("kind", v.kind);
    p.Text("text", Narrow(v.text));
    p.Close();
  }
  p.Close();
  p.Open("closing_rules", true);
  for (int i = 0; i < s.closingRules.Count(); ++i) {
    const pkg::AppClosingRule& r = s.closingRules[i];
    p.OpenItem();
    p.Text("class_pattern", Narrow(r.classPattern));
    p.Text("title_pattern", Narrow(r.titlePattern));
    p.Text("application", Narrow(r.application));
    p.Number("kind", r.kind);
    p.Number("pass_mask", r.passMask, true, 2);
    p.Close();
  }
  p.Close();
  p.Close();

  const pkg::StringTable& t = s.strings;
  p.Open("languages", true);
  for (int l = 0; l < t.LanguageCount(); ++l) p.Text("-", Wide(t.LanguageName(l)));
  p.Close();
  p.Open("strings", true);
  for (int n = 0; n < t.StringCount(); ++n) {
    p.OpenItem();
    p.Number("number", n);
    if (p.json()) {
      p.Open("texts", true);
      for (int l = 0; l < t.LanguageCount(); ++l) p.Text("-", Wide(t.Raw(n, l)));
      p.Close();
    } else {
      for (int l = 0; l < t.LanguageCount(); ++l) p.Text(Wide(t.LanguageName(l)), Wide(t.Raw(n, l)));
    }
    p.Close();
  }
  p.Close();
}

void PrintHeader(Printer& p, const pkg::SetupPackage& pk) {
  const pkg::PackageHeader& h = pk.header;
  p.Open("header");
  p.Text("version", h.version ? h.version : "");
  p.Number("product_flags2", h.productFlags2, true);
  p.Number("settings_size", h.settingsSize);
  p.Number("settings_key", h.settingsKey, true);
  p.Number("image_checksum", h.imageChecksum, true);
  p.Number("package_length", static_cast<uint64_t>(h.packageLength));
  p.Number("file_count", static_cast<uint64_t>(h.fileCount));
  p.Number("data_length", static_cast<uint64_t>(h.dataLength));
  p.Number("data_checksum", h.dataChecksum, true);
  p.Text("protection", h.Enciphered() ? "cipher" : "mask");
  p.Number("section_raw_offset", pk.location.rawOffset, true);
  p.Number("section_raw_size", pk.location.rawSize, true);
  p.Close();
}

void PrintSignatures(Printer& p, const std::string& name, const std::string& image) {
  p.Open(name, true);
  for (const SignatureInfo& s : FindSignatures(image)) {
    p.OpenItem();
    p.Number("offset", s.offset, true);
    p.Number("length", s.length);
    p.Text("type", s.length ? SignatureTypeName(s.type) : "damaged certificate table");
    p.Number("revision", s.revision, true, 4);
    p.Text("names", [&] {
      std::string all;
      for (const std::string& n : s.names) all += (all.empty() ? "" : "; ") + n;
      return all;
    }());
    p.Text("placement", s.atEnd ? "ends the file" : "does not end the file");
    p.Close();
  }
  p.Close();
}

std::string Fault(const char* what, int status) {
  if (status > 0) return std::string("corrupt package: ") + what + " failed with code " + std::to_string(status);
  if (status == pkg::kStatusNoPackage) return "not an installer (no .setup section)";
  if (status == pkg::kStatusVersionMismatch) return "the package is of another version";
  return std::string(what) + " failed (status " + std::to_string(status) + ")";
}

}  // namespace

int RunInspect(const std::vector<std::string>& args) {
  std::string path;
  bool json = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--json")
      json = true;
    else if (path.empty())
      path = args[i];
    else
      path.clear();
  }
  if (path.empty()) {
    std::fputs("usage: keelhold-build inspect INSTALLER [--json]\n", stderr);
    return 2;
  }
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "keelhold-build: cannot read %s\n", path.c_str());
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string report, error;
  if (!InspectInstaller(bytes.str(), json, &report, &error)) {
    std::fprintf(stderr, "keelhold-build: %s\n", error.c_str());
    return 1;
  }
  std::fputs(report.c_str(), stdout);
  return 0;
}

bool InspectInstaller(const std::string& file, bool json, std::string* report, std::string* error) {
  const auto* data = reinterpret_cast<const uint8_t*>(file.data());

  pkg::MemoryByteSource source(data, file.size());
  pkg::FileBytesMapper mapper(data, file.size());
  pkg::SetupPackage package;
  int status = pkg::OpenPackage(source, mapper, package);
  if (status != 0) { *error = Fault("opening the package", status); return false; }
  pkg::PackageSettings settings;
  status = pkg::LoadSettings(package, settings);
  if (status != 0) { *error = Fault("reading the settings", status); return false; }

  Printer p(json);
  PrintHeader(p, package);
  PrintSignatures(p, "signatures", file);
  if (package.header.productFlags2 & pkg::kFlags2SignedUninstaller) {
    pkg::RuntimeImage image;
    status = pkg::BuildRuntimeImage(package, settings, image);
    if (status != 0) { *error = Fault("reading the signed uninstaller", status); return false; }
    PrintSignatures(p, "uninstaller_signatures", std::string(image.bytes.Data(), size_t(image.bytes.Len())));
  }
  PrintSettings(p, settings);

  pkg::DataArea area;
  status = pkg::OpenDataArea(package, settings, area);
  if (status != 0) { *error = Fault("opening the data area", status); return false; }
  p.Open("files", true);
  while (!area.AtEnd()) {
    pkg::FileRecord r;
    status = area.Next(r);
    if (status != 0) { *error = Fault("reading a file record", status); return false; }
    p.OpenItem();
    p.Number("index", static_cast<uint64_t>(r.index));
    p.Text("name", Narrow(r.name));
    p.Number("kind", r.kind);
    p.Number("flags", r.flags, true, 2);
    p.Signed("attributes", r.attributes);
    p.Time("time", r.time);
    p.Text("label", Narrow(r.label));
    if (r.flags & pkg::kRecordFlagShortcutIcon) p.Text("shortcut_icon", Narrow(r.shortcutIcon));
    p.Text("arguments", Narrow(r.arguments));
    p.Text("subfolder", Narrow(r.subfolder));
    p.Text("working_folder", Narrow(r.workingFolder));
    if (r.kind == pkg::kKindWithUiLevel) p.Signed("ui_level", r.uiLevel);
    p.Number("size", r.contentSize);
    p.Number("checksum", pkg::PackageChecksum(r.content, r.contentSize), true);
    p.Close();
  }
  p.Close();
  *report = p.Finish();
  if (json) *report = "{" + *report + "}\n";
  return true;
}

/*
 * Turns the text of a TOML manifest into a build plan: settings, options, files, signing and
 * winget details, and warnings. Each table is read through a reader that notes which keys were
 * asked for, so a key nobody asked for ends the load as unknown. Problems are thrown as
 * ManifestError, naming the file, the key and, where known, the position. The order counts:
 * defaults come first, then the sections in a fixed order, then the lists, then [crash], which
 * writes into the string table. Checks and flags that depend on several sections come last.
 */
#include "builder/manifest/manifest.h"
#include "builder/manifest/shared_registry_keys.h"

#include "builder/manifest/access_keys.h"
#include "builder/manifest/password_hash.h"

#include "base/date_reader.h"
#include "package/product_flags.h"
#include "package/record_names.h"
#include "package/settings_checks.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "builder/manifest/crash_keys.h"
#include "builder/translations/default_strings.h"
#include "builder/translations/string_fallback.h"
#include "builder/core/deflate.h"
#include "builder/manifest/file_kinds.h"
#include "builder/manifest/flag_names.h"
#include "builder/manifest/manifest_keys.h"
#include "builder/manifest/source_files.h"
#include "builder/manifest/manifest_syntax.h"
#include "builder/manifest/section_keys.h"
#include "builder/manifest/shortcut_names.h"
#include "builder/core/text.h"

namespace fs = std::filesystem;

namespace {

// Bits the builder sets from other keys rather than from [flags].

struct Context {
  std::string file;    // the manifest's path, for messages
  fs::path baseDir;    // relative paths are resolved against the manifest's folder
};

[[noreturn]] void Fail(const Context& ctx, const toml::source_region& where, const std::string& key,
                       const std::string& message) {
  std::ostringstream s;
  s << ctx.file;
  if (where.begin.line) s << ':' << where.begin.line << ':' << where.begin.column;
  s << ": " << key << ": " << message;
  throw ManifestError(s.str());
}

std::string ReadWholeFile(const Context& ctx, const toml::node& node, const std::string& key,
                          const std::string& path) {
  // Manifest paths are UTF-8. Without u8path a plain std::string would be taken in the system's
  // narrow encoding on Windows, and names outside it would not be found.
  fs::path p = fs::u8path(path);
  if (p.is_relative()) p = ctx.baseDir / p;
  // Binary mode keeps the bytes as they are; text mode on Windows would turn CR LF into LF and
  // damage bitmaps and other data.
  std::ifstream in(p, std::ios::binary);
  if (!in) Fail(ctx, node.source(), key, "cannot read file " + p.u8string());
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

// One table of the manifest: typed reads that name the key on every error,
// and a final check that every key was understood.
class TableReader {
 public:
  TableReader(const Context& ctx, const toml::table& table, std::string prefix)
      : ctx_(ctx), table_(table), prefix_(std::move(prefix)) {}

  const Context& ctx() const { return ctx_; }
  const toml::table& table() const { return table_; }
  std::string Name(const std::string& key) const {
    return prefix_.empty() ? key : prefix_ + "." + key;
  }

  // Marks the key as known even when it is absent, which does no harm because Finish looks only at
  // keys that are present. Reading through table().get() leaves no mark, so code that merely peeks
  // at a node must also read the key through one of the typed methods.
  const toml::node* Get(const std::string& key) {
    used_.insert(key);
    return table_.get(key);
  }

  [[noreturn]] void Error(const toml::node& node, const std::string& key, const std::string& m) {
    Fail(ctx_, node.source(), Name(key), m);
  }
  // For a key that is absent and so has no position of its own: the message points at the table
  // instead. Error is the counterpart for a node that exists.
  [[noreturn]] void ErrorHere(const std::string& key, const std::string& m) {
    Fail(ctx_, table_.source(), Name(key), m);
  }

  std::string Utf8(const std::string& key, const std::string& def) {
    const toml::node* n = Get(key);
    if (!n) return def;
    if (!n->is_string()) Error(*n, key, "expected a string");
    return **n->as_string();
  }
  std::string Required(const std::string& key) {
    // Only presence is required here; a key given as an empty string passes.
    if (!table_.get(key)) ErrorHere(key, "missing (required)");
    return Utf8(key, "");
  }

  // A string converted to the form the package stores for `kind`.
  std::string Encoded(const std::string& key, KeyKind kind, const std::string& def) {
    // Looked up without a mark, since Utf8 marks the key on the next line. The node is null when
    // the default is used, and Encode then reports a problem at the table.
    const toml::node* n = table_.get(key);
    std::string value = Utf8(key, def);
    return Encode(n, key, kind, value);
  }
  std::string Encode(const toml::node* n, const std::string& key, KeyKind kind,
                     const std::string& value) {
    // Paths and UTF-8 text are stored without a code page check, as both forms can hold any
    // character. The other kinds must fit code page 1252, and the message quotes the first
    // character that does not.
    if (kind == KeyKind::kPath) return text::NarrowPath(value);
    if (kind == KeyKind::kUtf8) return value;
    std::string out, bad;
    if (!text::Utf8To1252(value, &out, &bad)) {
      std::string m = "\"" + bad + "\" cannot be written in code page 1252";
      if (n) Error(*n, key, m);
      ErrorHere(key, m);
    }
    return out;
  }
  std::u16string Wide(const std::string& key, const std::u16string& def) {
    // An absent key returns the default as it is, which is already UTF-16; only a given text is
    // converted.
    const toml::node* n = table_.get(key);
    if (!n) {
      used_.insert(key);
      return def;
    }
    std::u16string out;
    if (!text::Utf8ToUtf16(Utf8(key, ""), &out)) Error(*n, key, "invalid UTF-8");
    return out;
  }

  int64_t Int(const std::string& key, int64_t def, int64_t min, int64_t max) {
    const toml::node* n = Get(key);
    if (!n) return def;
    if (!n->is_integer()) Error(*n, key, "expected an integer");
    int64_t v = **n->as_integer();
    // Both limits are allowed values, and the message quotes them, so they should be limits a user
    // can understand.
    if (v < min || v > max)
      Error(*n, key, "must lie in " + std::to_string(min) + " to " + std::to_string(max));
    return v;
  }
  bool Bool(const std::string& key, bool def) {
    const toml::node* n = Get(key);
    if (!n) return def;
    if (!n->is_boolean()) Error(*n, key, "expected true or false");
    return **n->as_boolean();
  }
  double Float(const std::string& key, double def) {
    const toml::node* n = Get(key);
    if (!n) return def;
    // TOML keeps 12 and 12.0 apart as types; accepting the integer too means a user need not write
    // the decimal point.
    if (n->is_integer()) return static_cast<double>(**n->as_integer());
    if (!n->is_floating_point()) Error(*n, key, "expected a number");
    return **n->as_floating_point();
  }
  int64_t Enum(const std::string& key, int64_t def, const EnumName* names, int64_t max) {
    const toml::node* n = Get(key);
    if (!n) return def;
    // A number is taken up to max even when no name stands for it, so callers that know of gaps
    // must check for them, as ReadFiles does for the file kind.
    if (n->is_integer()) {
      int64_t v = **n->as_integer();
      if (v < 0 || v > max) Error(*n, key, "number out of range");
      return v;
    }
    std::string choices;
    if (n->is_string()) {
      // The choices are collected during the search, so the list is complete for the error message
      // exactly when no name has matched.
      for (const EnumName* e = names; e->name; ++e) {
        if (**n->as_string() == e->name) return e->value;
        choices += std::string(choices.empty() ? "" : ", ") + "\"" + e->name + "\"";
      }
    } else {
      for (const EnumName* e = names; e->name; ++e)
        choices += std::string(choices.empty() ? "" : ", ") + "\"" + e->name + "\"";
    }
    // Error never returns, which is why no return statement follows here.
    Error(*n, key, "expected one of " + choices + " or a number");
  }
  uint32_t Colour(const std::string& key, uint32_t def) {
    const toml::node* n = Get(key);
    if (!n) return def;
    if (n->is_integer()) {
      int64_t v = **n->as_integer();
      if (v < 0 || v > 0xFFFFFF) Error(*n, key, "a colour is 0x00BBGGRR");
      return static_cast<uint32_t>(v);
    }
    if (n->is_string()) {
      const std::string& s = **n->as_string();
      char* end = nullptr;
      // Swaps red and blue, because a colour is stored with blue in the high byte: "#FF8000" is
      // read as 0xFF8000 and becomes 0x0080FF. The length test ensures six characters behind the
      // "#".
      if (s.size() == 7 && s[0] == '#') {
        unsigned long rgb = std::strtoul(s.c_str() + 1, &end, 16);
        if (*end == 0)
          return static_cast<uint32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
      }
    }
    Error(*n, key, "expected \"#RRGGBB\" or a number 0x00BBGGRR");
  }
  // A time stamp: a TOML date-time (an offset is applied; none means UTC), a
  // date alone (no time), or "none".
  PackageDateTime Date(const std::string& key, const PackageDateTime& def, bool* given = nullptr) {
    const toml::node* n = Get(key);
    // Lets the caller tell an absent key from one whose value happens to equal the default.
    if (given) *given = n != nullptr;
    if (!n) return def;
    PackageDateTime d;
    if (n->is_string() && **n->as_string() == "none") return d;
    if (n->is_date()) {
      toml::date v = **n->as_date();
      d.year = v.year, d.month = v.month, d.day = v.day;
      return d;
    }
    if (!n->is_date_time()) Error(*n, key, "expected a date-time such as 2024-05-01T12:00:00Z or \"none\"");
    toml::date_time v = **n->as_date_time();
    int64_t days = DaysFromCivil(v.date.year, v.date.month, v.date.day);
    // Seconds since 1970 as written in the manifest; fractions of a second are dropped.
    int64_t t = days * 86400 + v.time.hour * 3600 + v.time.minute * 60 + v.time.second;
    // A local time ahead of UTC is later on the clock, so the offset is subtracted: 14:00 at
    // +02:00 has 120 minutes, takes off 7200 seconds and gives 12:00 UTC.
    if (v.offset) t -= v.offset->minutes * 60;
    return UtcStamp(t);
  }
  std::vector<std::string> StringList(const std::string& key) {
    std::vector<std::string> out;
    const toml::node* n = Get(key);
    if (!n) return out;
    // A single string counts as a list of one. An empty string therefore gives one empty item, not
    // an empty list.
    if (n->is_string()) return {**n->as_string()};
    const toml::array* a = n->as_array();
    if (!a) Error(*n, key, "expected a string or an array of strings");
    for (const toml::node& item : *a) {
      if (!item.is_string()) Error(item, key, "expected a string");
      out.push_back(**item.as_string());
    }
    return out;
  }
  std::string File(const std::string& key) {
    const toml::node* n = table_.get(key);
    std::string path = Utf8(key, "");
    return n ? ReadWholeFile(ctx_, *n, Name(key), path) : std::string();
  }

  void Finish() {
    // Must run after all reads of the table, since a key read later would still look unknown. The
    // first unknown key ends the load.
    for (auto&& [k, v] : table_) {
      std::string key(k.str());
      if (!used_.count(key)) Fail(ctx_, k.source(), Name(key), "unknown key");
    }
  }

  // Days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from March, so
  // the leap day falls at the end of a year and needs no special case. For 1970-01-01, y becomes
  // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  static int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    // Division rounds towards zero, so 399 is taken off first to make a negative year fall into
    // the era below it.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Five months from March on have 153 days in all, which this formula spreads over the months:
    // March gives 0 and April 31 days before the first of the month.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  }

 private:
  // The context and the table are held by reference, so both must outlive the reader.
  const Context& ctx_;
  const toml::table& table_;
  std::string prefix_;
  std::set<std::string> used_;
};

// Writes the value into a field of the given width in bytes; any width other than 1, 2 or 4 is
// stored as eight bytes. The cast cuts off higher bits without notice, so the caller's range check
// must already fit the field.
void StoreInt(void* p, int width, int64_t v) {
  switch (width) {
    case 1: *static_cast<uint8_t*>(p) = static_cast<uint8_t>(v); break;
    case 2: *static_cast<uint16_t*>(p) = static_cast<uint16_t>(v); break;
    case 4: *static_cast<uint32_t*>(p) = static_cast<uint32_t>(v); break;
    default: *static_cast<uint64_t*>(p) = static_cast<uint64_t>(v); break;
  }
}

// Applies one key of the scalar table.
void ApplyKey(TableReader& r, const std::string& key, const ManifestKey& k, PackageSettings* s) {
  // The key table gives the address of the field, and the kind alone decides which type it is
  // written as. A table row whose kind does not match its field's type would overwrite
  // neighbouring memory.
  void* p = k.ref(*s);
  switch (k.kind) {
    case KeyKind::kText:
    case KeyKind::kPath:
    case KeyKind::kUtf8: {
      std::string v = r.Encoded(key, k.kind, "");
      // A limit of 0 means none. The length is that of the encoded text, so a path outside ASCII
      // counts its UTF-8 bytes and the leading "|".
      if (k.max && static_cast<int64_t>(v.size()) > k.max)
        r.ErrorHere(key, "longer than " + std::to_string(k.max) + " characters");
      // The runtime refuses a package whose uninstaller would land outside its folder.
      if (std::strcmp(k.key, "uninstall.file_name") == 0 && !IsPlainFileName(String(v.c_str(), int(v.size()))))
        r.Error(*r.table().get(key), key, "must be a plain file name: not empty, no folder, drive or device name");
      *static_cast<std::string*>(p) = v;
      break;
    }
    case KeyKind::kVersion8: {
      std::string v = r.Encoded(key, KeyKind::kText, "");
      if (v.size() > 255) r.ErrorHere(key, "longer than 255 characters");
      *static_cast<std::string*>(p) = v;
      break;
    }
    case KeyKind::kWide: *static_cast<std::u16string*>(p) = r.Wide(key, u""); break;
    case KeyKind::kInt: StoreInt(p, k.width, r.Int(key, 0, k.min, k.max)); break;
    case KeyKind::kFloat: {
      // The test below is written as "not within the limits" so that it also refuses nan, which
      // TOML allows and which compares false with both limits. A max of 0 switches the test off.
      double v = r.Float(key, 0);
      // The runtime clamps what lies outside (a title shrinks a point at a time).
      if (k.max && !(v >= double(k.min) && v <= double(k.max)))
        r.Error(*r.table().get(key), key, "must lie in " + std::to_string(k.min) + " to " + std::to_string(k.max));
      *static_cast<double*>(p) = v;
      break;
    }
    case KeyKind::kBool: *static_cast<uint8_t*>(p) = r.Bool(key, false) ? 1 : 0; break;
    case KeyKind::kColour: *static_cast<uint32_t*>(p) = r.Colour(key, 0); break;
    case KeyKind::kEnum: StoreInt(p, k.width, r.Enum(key, 0, k.names, k.max)); break;
    case KeyKind::kDate: *static_cast<PackageDateTime*>(p) = r.Date(key, PackageDateTime()); break;
    case KeyKind::kFile: *static_cast<std::string*>(p) = r.File(key); break;
    case KeyKind::kBitmap: {
      const toml::node* n = r.table().get(key);
      // The size test below leaves at least four bytes after the 14 that are cut off, so substr
      // cannot start past the end of a very short file.
      std::string bmp = r.File(key);
      // The package holds the bitmap without its 14-byte file header.
      if (bmp.size() < 18 || bmp[0] != 'B' || bmp[1] != 'M') r.Error(*n, key, "not a .bmp file");
      *static_cast<std::string*>(p) = bmp.substr(14);
      break;
    }
    case KeyKind::kFileList: {
      const toml::node* n = r.table().get(key);
      // The count is checked before any file is opened, so a list that is too long fails without
      // reading its files.
      std::vector<std::string> files = r.StringList(key);
      if (static_cast<int64_t>(files.size()) > k.max)
        r.Error(*n, key, "at most " + std::to_string(k.max) + " files");
      auto* list = static_cast<std::vector<Bytes>*>(p);
      list->clear();
      for (const std::string& f : files) list->push_back(ReadWholeFile(r.ctx(), *n, r.Name(key), f));
      break;
    }
  }
}

// Must run before any section is read: the keys overwrite these values, and a key left out keeps
// them.
void SetDefaults(PackageSettings* s, PackageOptions* o) {
  s->titleColour = 0xFFFFFF;
  s->titleShadow = 2;
  s->titlePosition = 1;
  s->titleFont = "Arial";
  // Colours are 0x00BBGGRR, so this is a dark blue and not a dark red.
  s->topColour = 0x800000;
  s->bottomColour = 0x000000;
  s->copyrightColour = 0xFFFFFF;
  s->copyrightFont = "Arial";
  s->uninstallerFileName = "Uninstall.exe";
  s->caption = u"<product>";
  for (uint32_t& layout : s->pageLayouts) layout = 2;
  // A plain assignment, so it has to stand before the loop, which adds the bits that are on by
  // default.
  s->productFlags = pkg::kFlagUninstaller;
  for (int i = 0; i < kFlagNameCount; ++i) {
    if (!kFlagNames[i].defaultOn) continue;
    if (kFlagNames[i].word == 1)
      s->productFlags |= kFlagNames[i].bit;
    else
      o->productFlags2 |= static_cast<uint32_t>(kFlagNames[i].bit);
  }
}

void ReadFlags(TableReader& r, PackageSettings* s, PackageOptions* o) {
  for (auto&& [k, v] : r.table()) {
    std::string key(k.str());
    // These two are numbers, not switches, and are read after the loop; reading them as booleans
    // here would fail.
    if (key == "extra" || key == "extra2") continue;
    const FlagName* f = FindFlagName(key.c_str());
    if (!f) continue;  // reported as unknown by Finish()
    bool on = r.Bool(key, false);
    // Changes just the bits of this flag. A false matters too: it clears a bit that SetDefaults or
    // the [uninstall] section has set.
    if (f->word == 1)
      s->productFlags = on ? s->productFlags | f->bit : s->productFlags & ~f->bit;
    else
      o->productFlags2 = on ? o->productFlags2 | static_cast<uint32_t>(f->bit)
                            : o->productFlags2 & ~static_cast<uint32_t>(f->bit);
  }
  // The numbers can only add bits, and since they come last they set a bit again that a named flag
  // has just cleared. TOML integers are signed, so the top bit of the 64-bit word can be given
  // only through a negative number.
  s->productFlags |= static_cast<uint64_t>(r.Int("extra", 0, INT64_MIN, INT64_MAX));
  o->productFlags2 |= static_cast<uint32_t>(r.Int("extra2", 0, 0, 0xFFFFFFFFLL));
}

// Reads two digits per byte in the order written: "0102030405060708" gives key[0] = 1 and key[7] =
// 8. On false the array may be partly filled.
bool ParseHexKey(const std::string& hex, uint8_t key[8]) {
  if (hex.size() != 16) return false;
  for (int i = 0; i < 8; ++i) {
    char pair[3] = {hex[2 * i], hex[2 * i + 1], 0};
    char* end = nullptr;
    unsigned long b = std::strtoul(pair, &end, 16);
    if (*end) return false;
    key[i] = static_cast<uint8_t>(b);
  }
  return true;
}

void ReadPackage(TableReader& r, BuildPlan* plan) {
  PackageOptions& o = plan->options;
  std::string runtime = r.Utf8("runtime", "");
  // Joining keeps an absolute path as it is, because the / operator drops the left side then; a
  // relative one lands below the manifest's folder.
  if (!runtime.empty()) plan->runtimePath = (r.ctx().baseDir / fs::u8path(runtime)).u8string();
  std::string output = r.Utf8("output", "");
  if (!output.empty()) plan->outputPath = (r.ctx().baseDir / fs::u8path(output)).u8string();
  o.compress = r.Bool("compression", true);
  // Looked up as a node because the value alone cannot tell an explicit 9 from the default, and
  // giving both keys is an error.
  const toml::node* exactLevel = r.table().get("compression_level");
  o.compressionLevel = static_cast<int>(r.Int("compression_level", 9, 1, 9));
  if (const toml::node* level = r.table().get("level")) {
    // Numbers are refused here because Enum would accept them; compression_level is the key for
    // those.
    if (!level->is_string()) r.Error(*level, "level", "expected one of \"fast\", \"default\", \"max\"");
    if (exactLevel) r.Error(*level, "level", "give level or compression_level, not both");
    // Replaces the value read from compression_level, which is the default at this point. The
    // strongest level is more than a number for the usual compressor, so it is refused at once
    // when the library for it is absent.
    o.compressionLevel = static_cast<int>(r.Enum("level", 9, kCompressionLevels, kStrongDeflateLevel));
    if (o.compressionLevel == kStrongDeflateLevel && !HaveStrongDeflate())
      r.Error(*level, "level", "\"max\" needs libdeflate, which this build of keelhold-build lacks");
  }
  o.cipher = r.Enum("protection", 0, kProtections, 1) == 1;
  // The key never lives in the builder: it comes from the manifest or from
  // an environment variable, so that it need not be committed with the manifest.
  const toml::node* keyNode = r.table().get("cipher_key");
  std::string hex = r.Utf8("cipher_key", "");
  const toml::node* envNode = r.table().get("cipher_key_env");
  std::string env = r.Utf8("cipher_key_env", "");
  // The environment variable wins when both keys are given. keyNode moves along with it, so a
  // later error points at the key the value really came from.
  if (!env.empty()) {
    const char* value = std::getenv(env.c_str());
    if (!value) r.Error(*envNode, "cipher_key_env", "environment variable " + env + " is not set");
    hex = value;
    keyNode = envNode;
  }
  if (o.cipher) {
    if (hex.empty()) r.ErrorHere("cipher_key", "protection = \"cipher\" needs cipher_key or cipher_key_env");
    // hex is not empty here, so it came from one of the two keys and keyNode is not null.
    if (!ParseHexKey(hex, o.cipherKey))
      r.Error(*keyNode, keyNode == envNode ? "cipher_key_env" : "cipher_key",
              "expected 16 hexadecimal digits (8 bytes)");
  } else if (!hex.empty()) {
    r.Error(*keyNode, "cipher_key", "given without protection = \"cipher\"");
  }
  // [package] does not pass through the general key loop in ReadSection, so this key of the scalar
  // table is applied by hand under its full name.
  ApplyKey(r, "data_from_file", *FindManifestKey("package.data_from_file"), &plan->settings);
  // Data read from the file runs to the end of the installer, so the package
  // must end on the section alignment; every enciphered part is a multiple of
  // 8 bytes behind an odd-sized header, so no padding can get it there.
  if (plan->settings.dataFromFile && o.cipher)
    r.Error(*r.table().get("data_from_file"), "data_from_file",
            "cannot be combined with protection = \"cipher\"");
}

// [signing]: the certificate and how to reach its password. The password
// itself is refused here, so that it cannot be committed with the manifest.
void ReadSigning(TableReader& r, BuildPlan* plan) {
  SigningOptions& o = plan->signing;
  if (const toml::node* n = r.table().get("password"))
    r.Error(*n, "password", "not kept in the manifest: name an environment variable with password_env");
  // An empty path stays empty. Joined with the manifest's folder it would become a non-empty path,
  // and the checks below would take it for a given file.
  auto path = [&](const char* key) {
    std::string v = r.Utf8(key, "");
    return v.empty() ? v : (r.ctx().baseDir / fs::u8path(v)).u8string();
  };
  o.pkcs12 = path("pkcs12");
  o.certificate = path("certificate");
  o.key = path("key");
  o.passwordEnv = r.Utf8("password_env", "");
  o.timestampUrl = r.Utf8("timestamp_url", "");
  o.description = r.Utf8("description", "");
  o.url = r.Utf8("url", "");
  // CheckSigningOptions knows nothing of the manifest, so its message is thrown again with the
  // file, the position of the table and the key.
  try {
    CheckSigningOptions(o);
  } catch (const std::exception& e) {
    r.ErrorHere("pkcs12", e.what());
  }
  // The check above lets options with nothing set pass, but a [signing] section that names no
  // certificate is a mistake.
  if (!o.Enabled()) r.ErrorHere("pkcs12", "[signing] needs pkcs12, or certificate and key");
}

// [winget]: read as given; `keelhold-build winget` checks them against the
// rules of the manifests they go into.
void ReadWinget(TableReader& r, WingetDetails* w) {
  for (int i = 0; i < kWingetKeyCount; ++i) {
    const WingetKey& k = kWingetKeys[i];
    // Drops the seven characters of "winget.", because the reader already adds the section to the
    // names in its messages.
    std::string name = std::string(k.key).substr(7);
    // The table holds a pointer to the member for a text key, and the member's present value
    // serves as the default. A null pointer marks a list, which is stored in the tags.
    if (k.text)
      w->*k.text = r.Utf8(name, w->*k.text);
    else
      w->tags = r.StringList(name);
  }
}

// [strings]: languages, texts for every language, and [strings.<language>].
// Each language starts from its built-in table; one without warns.
void ReadStrings(TableReader& r, PackageSettings* s, std::vector<std::string>* warnings) {
  std::vector<std::string> names = r.StringList("languages");
  const toml::node* langNode = r.table().get("languages");
  if (names.empty()) names = {"English"};
  // More than 200 names can only come from the manifest, so langNode is not null here, nor in the
  // duplicate check below.
  if (names.size() > 200) r.Error(*langNode, "languages", "at most 200 languages");
  std::map<std::string, size_t> index;
  s->languages.clear();
  for (const std::string& n : names) {
    if (index.count(n)) r.Error(*langNode, "languages", "\"" + n + "\" is listed twice");
    // The index is the language's column in strings[number][language], so both lists must keep the
    // same order.
    index[n] = s->languages.size();
    std::u16string w;
    text::Utf8ToUtf16(n, &w);
    s->languages.push_back(w);
  }
  const size_t langs = s->languages.size();
  // Stored with CR LF line breaks, the form the runtime shows and hands on.
  auto crlf = [](const std::u16string& in) {
    std::u16string out;
    for (size_t i = 0; i < in.size(); ++i) {
      char16_t c = in[i];
      if (c == u'\r' || c == u'\n') {
        out += u"\r\n";
        // CR LF and LF CR count as one break, while two equal characters are two: "a\n\nb" gets
        // two CR LF pairs. Text that already has CR LF stays unchanged.
        char16_t pair = c == u'\r' ? u'\n' : u'\r';
        if (i + 1 < in.size() && in[i + 1] == pair) ++i;
      } else {
        out += c;
      }
    }
    return out;
  };
  // Rows are string numbers and columns are languages. Every row must have one column per
  // language, also when the table grows later.
  s->strings.assign(kDefaultStringTableSize, std::vector<std::u16string>(langs));
  std::vector<std::set<int>> inEnglish(langs);  // numbers that fell back, until the manifest sets them
  for (int i = 0; i < kDefaultStringTableSize; ++i) {
    for (size_t l = 0; l < langs; ++l) {
      bool fallsBack = false;
      std::u16string w;
      text::Utf8ToUtf16(StartingText(names[l], i, &fallsBack), &w);
      s->strings[i][l] = crlf(w);
      if (fallsBack) inEnglish[l].insert(i);
    }
  }
  // Stores one text under a numeric key, either for every language (all is true and lang is
  // ignored) or for one. The reader passed in decides the name and position in error messages.
  auto setText = [&](TableReader& t, const std::string& key, size_t lang, bool all) {
    char* end = nullptr;
    long number = std::strtol(key.c_str(), &end, 10);
    // *end is the first character that is not part of the number, so "12a" and "title" are
    // refused; an empty key has to be tested apart, since its end is also 0.
    if (key.empty() || *end || number < 0 || number >= 10000)
      t.ErrorHere(key, "string numbers are 0 to 9999");
    std::u16string w = crlf(t.Wide(key, u""));
    // A number beyond the built-in table adds rows up to it. The rows between hold an empty text
    // for each language.
    if (static_cast<size_t>(number) >= s->strings.size())
      s->strings.resize(number + 1, std::vector<std::u16string>(langs));
    for (size_t l = 0; l < langs; ++l) {
      if (!all && l != lang) continue;
      s->strings[number][l] = w;
      // The manifest has now given this text, so it no longer belongs in the warning about English
      // texts.
      inEnglish[l].erase(static_cast<int>(number));
    }
  };
  // Texts for all languages first, so per-language tables override them.
  for (auto&& [k, v] : r.table()) {
    std::string key(k.str());
    if (key != "languages" && !v.is_table()) setText(r, key, 0, true);
  }
  for (auto&& [k, v] : r.table()) {
    std::string key(k.str());
    if (!v.is_table()) continue;
    // Called just to mark the sub-table as known; otherwise Finish would report the language as an
    // unknown key.
    r.Get(key);
    auto it = index.find(key);
    if (it == index.end()) Fail(r.ctx(), k.source(), r.Name(key), "not listed in strings.languages");
    // A reader of its own for the language gives names such as "strings.English.48" in messages
    // and keeps its used keys apart from those of [strings].
    TableReader lang(r.ctx(), *v.as_table(), r.Name(key));
    for (auto&& [lk, lv] : *v.as_table()) setText(lang, std::string(lk.str()), it->second, false);
    lang.Finish();
  }
  // One warning per language lists all its numbers together, in rising order because the set is
  // sorted.
  for (size_t l = 0; l < langs; ++l)
    if (!inEnglish[l].empty())
      warnings->push_back(r.ctx().file + ": " + FallbackWarning(names[l], {inEnglish[l].begin(), inEnglish[l].end()}));
}

// [crash]: the crash report's settings, as strings in every language (read
// after [strings], which sizes the table).
void ReadCrash(TableReader& r, PackageSettings* s) {
  const size_t langs = s->languages.empty() ? 1 : s->languages.size();
  for (int i = 0; i < kCrashKeyCount; ++i) {
    const CrashKey& k = kCrashKeys[i];
    // Drops the six characters of "crash.", as the reader adds the section itself.
    std::string name = std::string(k.key).substr(6);
    // Only an absent key takes the value from the table; one given as "" stays empty.
    std::string value = r.Utf8(name, k.value);
    if (name == "endpoint" && !value.empty() && value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
      r.Error(*r.table().get(name), name, "expected an http:// or https:// URL");
    std::u16string w;
    text::Utf8ToUtf16(value, &w);
    // The new rows get a column for each language, the same rule that ReadStrings keeps.
    if (static_cast<size_t>(k.stringNumber) >= s->strings.size())
      s->strings.resize(k.stringNumber + 1, std::vector<std::u16string>(langs));
    // Puts the same text in every language and replaces whatever [strings] gave for this number,
    // which is why [crash] is read last.
    s->strings[k.stringNumber].assign(langs, w);
  }
}

// Runs `each` over the tables of a top-level array of tables.
template <typename F>
void ForEachEntry(const Context& ctx, const toml::node& node, const std::string& name, F each) {
  const toml::array* a = node.as_array();
  if (!a) Fail(ctx, node.source(), name, "expected an array of tables ([[" + name + "]])");
  for (size_t i = 0; i < a->size(); ++i) {
    const toml::table* t = (*a)[i].as_table();
    if (!t) Fail(ctx, (*a)[i].source(), name, "expected a table");
    // Entries are counted from 0, so an error in the third [[files]] entry names
    // "files[2].source".
    TableReader r(ctx, *t, name + "[" + std::to_string(i) + "]");
    each(r);
    r.Finish();
  }
}

// An entry that sets none of the four keys gets 0x4: it applies when installing and not when
// uninstalling.
uint8_t DeletionFlags(TableReader& r) {
  uint8_t f = 0;
  if (r.Bool("at_restart", false)) f |= 0x1;
  if (r.Bool("at_restart_on_failure", false)) f |= 0x2;
  if (r.Bool("install", true)) f |= 0x4;
  if (r.Bool("uninstall", false)) f |= 0x8;
  return f;
}

void ReadDeletion(TableReader& r, PackageSettings* s) {
  FileDeletion d;
  // Required runs first and throws when the key is missing. Encoded then reads the key itself, so
  // the default passed to it is never used; other entries below follow the same pattern.
  d.pattern = r.Encoded("pattern", KeyKind::kPath, r.Required("pattern"));
  if (d.pattern == "~~THE END~~") r.ErrorHere("pattern", "this text ends the list in the package");
  d.conditionKind = static_cast<uint8_t>(r.Enum("when", 0, kDeletionConditions, 255));
  d.conditionValue = r.Encoded("value", KeyKind::kText, "");
  // The installer refuses a package whose date it cannot read, before it
  // changes anything; better that the build says so.
  DateTime date;
  // Conditions 1 to 3 compare with a date. The parsed result is dropped, as the package keeps the
  // text and this is only a test that it can be read.
  if (d.conditionKind >= 1 && d.conditionKind <= 3 &&
      !ParseDateTime(d.conditionValue.c_str(), pkg::CurrentLocalYear(), &date))
    r.ErrorHere("value", "not a date: \"" + d.conditionValue + "\" (for example \"7-Mar-2024\" or \"2024-03-07 10:30\")");
  d.flags = DeletionFlags(r);
  s->deletions.push_back(d);
}

void ReadAssociation(TableReader& r, PackageSettings* s) {
  FileAssociation a;
  a.kind = static_cast<uint32_t>(r.Enum("kind", 0, kAssociationKinds, 0xFFFFFFFFLL));
  a.extension = r.Encoded("extension", KeyKind::kText, r.Required("extension"));
  a.className = r.Encoded("class", KeyKind::kText, "");
  a.description = r.Encoded("description", KeyKind::kText, "");
  a.verb = r.Encoded("verb", KeyKind::kText, "open");
  a.verbLabel = r.Encoded("verb_label", KeyKind::kText, "");
  a.command = r.Encoded("command", KeyKind::kText, "");
  a.language = r.Wide("language", u"");
  a.icon = r.Encoded("icon", KeyKind::kPath, "");
  s->associations.push_back(a);
}

void ReadShortcut(TableReader& r, PackageSettings* s) {
  ShortcutEntry e;
  e.target = r.Encoded("target", KeyKind::kPath, r.Required("target"));
  e.name = r.Encoded("name", KeyKind::kUtf8, r.Required("name"));
  e.icon = r.Encoded("icon", KeyKind::kPath, "");
  e.arguments = r.Encoded("arguments", KeyKind::kText, "");
  e.workingFolder = r.Encoded("working_folder", KeyKind::kPath, "");
  e.desktop = r.Bool("desktop", false);
  e.startMenu = r.Bool("start_menu", false);
  e.startup = r.Bool("startup", false);
  e.otherFolder = r.Encoded("folder", KeyKind::kPath, "");
  e.showMode = static_cast<uint8_t>(r.Enum("show", 0, kShowModes, 255));
  e.permanent = r.Bool("permanent", false);
  // Each of the four keys places the shortcut somewhere; with none set the entry would have no
  // effect, so it is refused.
  if (!e.desktop && !e.startMenu && !e.startup && e.otherFolder.empty())
    r.ErrorHere("desktop", "the shortcut goes nowhere: set desktop, start_menu, startup or folder");
  s->shortcuts.push_back(e);
}

void ReadUninstallValue(TableReader& r, PackageSettings* s) {
  UninstallValue v;
  v.name = r.Encoded("name", KeyKind::kText, r.Required("name"));
  v.kind = static_cast<uint8_t>(r.Enum("kind", 1, kUninstallValueKinds, 255));
  v.text = r.Encoded("text", KeyKind::kUtf8, "");
  s->uninstallValues.push_back(v);
}

void ReadCloseRule(TableReader& r, PackageSettings* s) {
  CloseRule c;
  c.classPattern = r.Encoded("class", KeyKind::kText, "");
  c.titlePattern = r.Encoded("title", KeyKind::kText, "");
  if (c.classPattern.empty() && c.titlePattern.empty())
    r.ErrorHere("class", "a rule needs a class or a title pattern");
  if (c.classPattern == "~~THE~END~~") r.ErrorHere("class", "this text ends the list in the package");
  c.applicationName = r.Encoded("application", KeyKind::kText, "");
  c.kind = static_cast<uint8_t>(r.Enum("action", 0, kCloseActions, 255));
  // Bit 1 stands for installing and bit 2 for uninstalling: 1 by default, 3 when both are wanted,
  // 0 when both are switched off.
  c.passMask = static_cast<uint8_t>((r.Bool("install", true) ? 1 : 0) | (r.Bool("uninstall", false) ? 2 : 0));
  s->closeRules.push_back(c);
}

// A comma-separated field with the quoting the runtime's record reader undoes.
std::string CsvField(const std::string& v) {
  // Commas and quotes would break the record apart, and a space at either end is quoted as well to
  // keep it. For example a,"b" becomes "a,""b""".
  if (v.find_first_of(",\"") == std::string::npos && (v.empty() || (v.front() != ' ' && v.back() != ' ')))
    return v;
  std::string out = "\"";
  for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The runtime reads value data as code page 1252 (key paths and names as
// UTF-8); a multi-string's items are joined with the two characters "\0".
std::string RegistryData(TableReader& r, int64_t type) {
  if (type != 7) return r.Encoded("data", KeyKind::kText, "");
  std::string joined;
  for (const std::string& item : r.StringList("data")) {
    // An item holding the separator would come out as two, and an empty one could not be told from
    // the end of the list.
    if (item.empty() || item.find("\\0") != std::string::npos)
      r.ErrorHere("data", "multi-string items must be non-empty and must not contain \"\\0\"");
    if (!joined.empty()) joined += "\\0";
    joined += item;
  }
  // Encoded only after joining, with the node of "data", so that a character outside code page
  // 1252 is reported at the array's position.
  return r.Encode(r.table().get("data"), "data", KeyKind::kText, joined);
}

void ReadRegistryEntry(TableReader& r, std::string* text) {
  std::string key = r.Required("key");
  std::string line = CsvField(key);
  // Any one of these three keys makes the entry a value; with none the line holds the key alone.
  if (r.table().get("name") || r.table().get("type") || r.table().get("data")) {
    std::string name = r.Utf8("name", "");
    int64_t type = r.Enum("type", 1, kRegistryTypes, 11);
    std::string data = RegistryData(r, type);
    bool uninstallOnly = r.Bool("uninstall_only", false);
    bool remove = r.Bool("remove", true);
    // The key "Software\Demo" with name "Path" and data "C:\X" gives Software\Demo,Path,1,C:\X,0,1
    // when the other keys are left out.
    line += "," + CsvField(name) + "," + std::to_string(type) + "," + CsvField(data) + "," +
            (uninstallOnly ? "1" : "0") + "," + (remove ? "1" : "0");
  } else {
    // Without this test Finish would call these two keys unknown, which would mislead, as they are
    // valid once the entry has a value.
    for (const char* valueOnly : {"uninstall_only", "remove"})
      if (r.table().get(valueOnly)) r.ErrorHere(valueOnly, "is for a value: give name, type or data too");
  }
  if (line.find_first_of("\r\n") != std::string::npos) r.ErrorHere("key", "line breaks are not allowed");
  // The raw text of [install] may lack a final line break, and the new entry would then run on in
  // its last line.
  if (!text->empty() && text->back() != '\n') *text += "\r\n";
  *text += line + "\r\n";
}

void ReadFirewallEntry(TableReader& r, std::string* text) {
  // The node tells whether a port was given, because the value 0 lies within the allowed range and
  // is also the default.
  const toml::node* portNode = r.table().get("port");
  std::string program = r.Utf8("program", "");
  int64_t port = r.Int("port", 0, 0, 65535);
  // Both sides are equal when both keys are given (false and false) or neither is (true and true);
  // only exactly one of them passes.
  if (program.empty() == !portNode) r.ErrorHere("program", "give either program or port");
  std::string name = r.Required("name");
  int64_t protocol = r.Enum("protocol", 3, kFirewallProtocols, 3);
  bool permanent = r.Bool("permanent", false);
  std::string line = (portNode ? std::to_string(port) : program) + ";" + name + ";" +
                     std::to_string(protocol) + ";" + (permanent ? "1" : "0");
  if (line.find_first_of("\r\n") != std::string::npos) r.ErrorHere("name", "line breaks are not allowed");
  if (program.find(';') != std::string::npos) r.ErrorHere("program", "\";\" separates the fields of the line");
  if (name.find(';') != std::string::npos) r.ErrorHere("name", "\";\" separates the fields of the line");
  // Ends an unfinished raw line first, as for the registry. The whole line is then encoded at
  // once; it has no single node, so a character outside the code page is reported at the table.
  if (!text->empty() && text->back() != '\n') *text += "\r\n";
  *text += r.Encode(nullptr, "name", KeyKind::kText, line) + "\r\n";
}

// [[files]] attributes: names or a number; -1 leaves them to the system.
int64_t FileAttributes(TableReader& r) {
  const toml::node* n = r.table().get("attributes");
  if (!n) return -1;
  if (n->is_integer()) return r.Int("attributes", -1, -1, 0x7FFFFFFF);
  // An empty array leaves 0, which is a set without attributes and differs from the -1 of an
  // absent key.
  int64_t bits = 0;
  for (const std::string& name : r.StringList("attributes")) {
    const EnumName* e = kFileAttributeNames;
    while (e->name && name != e->name) ++e;
    if (!e->name) r.Error(*n, "attributes", "unknown attribute \"" + name + "\" (readonly, hidden, system, archive, temporary, not_indexed)");
    bits |= e->value;
  }
  return bits;
}

// [[files]]: one source (file, folder or glob) with the record fields for all
// of its files.
void ReadFiles(TableReader& r, std::vector<FileEntry>* files,
               std::map<std::string, std::string>* seen) {
  const Context& ctx = r.ctx();
  const toml::node* sourceNode = r.table().get("source");
  std::string source = r.Required("source");
  std::vector<std::string> excludes = r.StringList("exclude");

  // Holds the fields that all files of this entry share; each file found below starts as a copy of
  // it.
  FileEntry proto;
  const toml::node* kindNode = r.table().get("kind");
  proto.kind = static_cast<uint32_t>(r.Enum("kind", 0, kFileKindNames, 12));
  // Enum accepts every number up to 12, so the gap at 2 and 3 is tested here. kindNode is not
  // null, since the default 0 is a valid kind.
  if (!IsValidFileKind(proto.kind)) r.Error(*kindNode, "kind", "kinds 2, 3 and above 12 do not exist");
  // The rule takes up the bits of 0x1C. The mask keeps a rule given as a number from touching the
  // two shortcut bits below them.
  proto.flags = static_cast<uint32_t>(r.Enum("overwrite", 0, kOverwriteRules, 0x1C)) & 0x1C;
  if (r.Bool("desktop_shortcut", false)) proto.flags |= 0x1;
  if (r.Bool("start_menu_shortcut", false)) proto.flags |= 0x2;
  if (r.Bool("permanent", false)) proto.flags |= 0x20;
  if (r.Bool("uninstall_folder", false)) proto.flags |= 0x40;
  if (r.Bool("msi_remove", false)) proto.flags |= 0x80;
  // Adds raw bits to those of the named keys and cannot clear any of them.
  proto.flags |= static_cast<uint32_t>(r.Int("flags", 0, 0, 0xFFFFFFFFLL));
  proto.attributes = static_cast<int32_t>(FileAttributes(r));
  bool timeGiven = false;
  PackageDateTime fixedTime = r.Date("time", PackageDateTime(), &timeGiven);
  const toml::node* timeNode = r.table().get("time");
  bool timeFromSource = !timeGiven || (timeNode->is_string() && **timeNode->as_string() == "source");
  proto.label = r.Encoded("label", KeyKind::kUtf8, "");
  proto.shortcutIcon = r.Encoded("shortcut_icon", KeyKind::kPath, "");
  proto.arguments = r.Encoded("arguments", KeyKind::kText, "");
  proto.workingFolder = r.Encoded("working_folder", KeyKind::kPath, "");
  proto.uiLevel = static_cast<int32_t>(r.Int("ui_level", 0, INT32_MIN, INT32_MAX));
  if (proto.uiLevel != 0 && proto.kind != 11) r.ErrorHere("ui_level", "only for kind \"msi\"");
  // A folder's files share one label, so one of them alone may carry its shortcuts.
  const toml::node* shortcutNode = r.table().get("shortcut_file");
  std::string shortcutFile = r.Utf8("shortcut_file", "");
  // 0x3 covers the desktop and start-menu bits set above; without either there is no shortcut to
  // hand to a file.
  if (shortcutNode && !(proto.flags & 0x3))
    r.Error(*shortcutNode, "shortcut_file", "names the file that gets the shortcut: set desktop_shortcut or "
            "start_menu_shortcut too");
  bool shortcutFileFound = false;
  proto.entry = r.Name("source");
  std::string destination = r.Utf8("destination", "");
  std::string folder = r.Utf8("folder", "");
  if (!destination.empty() && !folder.empty())
    r.ErrorHere("folder", "give destination (inside the kind's folder) or folder, not both");

  std::vector<SourceFile> found;
  std::string error;
  if (!FindSourceFiles(ctx.baseDir.u8string(), source, excludes, &found, &error))
    r.Error(*sourceNode, "source", error);
  if (found.empty()) r.Error(*sourceNode, "source", "no files to add");

  // Removes trailing backslashes as well, so that the joins below put exactly one between the
  // parts.
  auto backslashes = [](std::string s) {
    for (char& c : s)
      if (c == '/') c = '\\';
    while (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
  };
  destination = backslashes(destination);
  folder = backslashes(folder);
  // Compares without regard to case, as Windows does with file names. The sizes must be compared
  // first, because this form of std::equal trusts the second range to be as long as the first.
  auto sameName = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (const SourceFile& f : found) {
    FileEntry e = proto;
    std::string relative = backslashes(f.relative);
    size_t slash = relative.rfind('\\');
    std::string relDir = slash == std::string::npos ? "" : relative.substr(0, slash);
    // With folder "D:\Data" the file "bin\tool.exe" gets the subfolder "D:\Data\bin\" and keeps
    // "bin\tool.exe" as its name. Without folder, a destination "tools" gives the name
    // "tools\bin\tool.exe".
    if (!folder.empty()) {
      // A subfolder text ending in a backslash receives the file-name part of
      // the name, so each file carries its own folder.
      e.subfolder = text::NarrowPath(folder + (relDir.empty() ? "" : "\\" + relDir) + "\\");
      e.name = text::NarrowPath(relative);
    } else {
      e.name = text::NarrowPath(destination.empty() ? relative : destination + "\\" + relative);
    }
    // The test needs the readable path, not the stored form, which may begin with "|".
    std::string named = folder.empty() && !destination.empty() ? destination + "\\" + relative : relative;
    if (HasForbiddenPart(String(named.c_str()), false) || HasForbiddenPart(String(folder.c_str()), true))
      r.Error(*sourceNode, destination.empty() ? "source" : "destination",
              named + ": a '..' part or a device name (CON, NUL, COM1, ...) is no place for a file");
    // Of all files from this source, just the one named keeps its shortcut bits; the others have
    // both cleared.
    if (shortcutNode) {
      bool named = sameName(relative, backslashes(shortcutFile));
      shortcutFileFound |= named;
      if (!named) e.flags &= ~0x3u;
    }
    e.sourcePath = f.path;
    e.size = f.size;
    // 0x40000000 is 2 to the power of 30, so a file of exactly 1 GiB still passes.
    if (f.size > 0x40000000)
      r.Error(*sourceNode, "source", f.path + " is larger than 1 GiB, the largest file a package holds");
    e.time = timeFromSource ? UtcStamp(f.mtime) : fixedTime;
    // Kind, subfolder and name together decide where a file lands, for instance "0||bin\tool.exe".
    // Lower case makes "Tool.exe" and "tool.exe" collide, as they would on Windows.
    std::string where = std::to_string(e.kind) + "|" + e.subfolder + "|" + e.name;
    for (char& c : where) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string at = ctx.file + ":" + std::to_string(r.table().source().begin.line);
    // The map is shared by all [[files]] entries of the manifest. emplace leaves an existing entry
    // alone, so on a clash it->second still holds the position of the earlier one.
    auto [it, fresh] = seen->emplace(where, at);
    if (!fresh)
      r.Error(*sourceNode, "source", f.path + " would be installed twice (also by the entry at " + it->second + ")");
    files->push_back(e);
  }
  // Can be decided only after the loop, when every file has been compared with the name.
  if (shortcutNode && !shortcutFileFound)
    r.Error(*shortcutNode, "shortcut_file", "\"" + shortcutFile + "\" is none of the files of source \"" + source +
            "\" (a path inside it, such as \"bin/tool.exe\")");
}

void ReadSection(const Context& ctx, const std::string& section, const toml::node& node,
                 BuildPlan* plan, std::map<std::string, std::string>* seenFiles) {
  PackageSettings& s = plan->settings;
  static const std::set<std::string> kScalarSections = {
      "product", "install", "uninstall", "window", "pages", "batches", "notify",
      "shortcuts", "flags", "package", "strings", "signing", "crash", "winget"};
  // The TOML type chooses between lists and sections, so a list written as a single table, such as
  // [files], is refused as an unknown section.
  if (node.is_array()) {
    if (section == "files")
      ForEachEntry(ctx, node, section, [&](TableReader& r) { ReadFiles(r, &plan->files, seenFiles); });
    else if (section == "delete")
      ForEachEntry(ctx, node, section, [&](TableReader& r) { ReadDeletion(r, &s); });
    else if (section == "association")
      ForEachEntry(ctx, node, section, [&](TableReader& r) { ReadAssociation(r, &s); });
    else if (section == "shortcut")
      ForEachEntry(ctx, node, section, [&](TableReader& r) { ReadShortcut(r, &s); });
    else if (section == "uninstall_value")
      ForEachEntry(ctx, node, section, [&](TableReader& r) { ReadUninstallValue(r, &s); });
    else if (section == "close")
      ForEachEntry(ctx, node, section, [&](TableReader& r) { ReadCloseRule(r, &s); });
    else if (section == "registry")
      ForEachEntry(ctx, node, section, [&](TableReader& r) { ReadRegistryEntry(r, &s.registryEntries); });
    else if (section == "firewall")
      ForEachEntry(ctx, node, section, [&](TableReader& r) { ReadFirewallEntry(r, &s.firewallPorts); });
    else
      Fail(ctx, node.source(), section, "unknown list");
    return;
  }
  if (!node.is_table() || !kScalarSections.count(section))
    Fail(ctx, node.source(), section, "unknown section");
  TableReader r(ctx, *node.as_table(), section);
  if (section == "flags") {
    ReadFlags(r, &s, &plan->options);
  } else if (section == "package") {
    ReadPackage(r, plan);
  } else if (section == "signing") {
    ReadSigning(r, plan);
  } else if (section == "strings") {
    ReadStrings(r, &s, &plan->warnings);
  } else if (section == "crash") {
    ReadCrash(r, &s);
  } else if (section == "winget") {
    ReadWinget(r, &plan->winget);
  } else {
    if (section == "uninstall") {
      // Read by hand because this switch is a bit of productFlags. SetDefaults has already set the
      // bit, so a manifest without [uninstall] still gets an uninstaller.
      bool enabled = r.Bool("enabled", true);
      s.productFlags = enabled ? s.productFlags | pkg::kFlagUninstaller : s.productFlags & ~pkg::kFlagUninstaller;
    }
    for (auto&& [k, v] : *node.as_table()) {
      std::string key(k.str());
      const ManifestKey* mk = FindManifestKey((section + "." + key).c_str());
      // A key the table does not know is passed over here and reported by Finish below.
      if (mk) ApplyKey(r, key, *mk, &s);
    }
    if (section == "product" && NamesSharedRegistryKey(s.productRegistryKey))
      r.ErrorHere("registry_key", "names a key the system or other products share; use a key of your own "
                                  "such as \"Maker\\\\Product\"");
  }
  r.Finish();
}

}  // namespace

BuildPlan LoadManifestText(const std::string& text, const std::string& path) {
  Context ctx;
  ctx.file = path;
  ctx.baseDir = fs::u8path(path).parent_path();
  // A bare name such as "app.toml" has an empty parent, so relative paths then start from the
  // current folder.
  if (ctx.baseDir.empty()) ctx.baseDir = ".";
  // Runs before the parser, so its message is the one the user sees. A line of 0 means that
  // nothing was found.
  manifest_syntax::Trap trap = manifest_syntax::FirstTrap(text);
  if (trap.line) {
    toml::source_region where;
    where.begin = {static_cast<toml::source_index>(trap.line), static_cast<toml::source_index>(trap.column)};
    Fail(ctx, where, "syntax", trap.message);
  }
  toml::table root;
  try {
    root = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    Fail(ctx, e.source(), "syntax", std::string(e.description()));
  }
  BuildPlan plan;
  SetDefaults(&plan.settings, &plan.options);
  // Sections first, in a fixed order, then the lists: [[registry]] and
  // [[firewall]] lines follow the raw text of [install].
  std::map<std::string, std::string> seenFiles;
  bool sawStrings = false;
  // toml++ walks a table sorted by key, which would read [[firewall]] before [install], and the
  // raw text would then replace its lines. [flags] comes after [uninstall] so that its bits have
  // the last word.
  static const char* kOrder[] = {"package", "product", "install", "uninstall", "window",
                                 "pages", "batches", "notify", "shortcuts", "flags", "strings"};
  std::set<std::string> done;
  for (const char* name : kOrder) {
    const toml::node* n = root.get(name);
    if (!n) continue;
    done.insert(name);
    ReadSection(ctx, name, *n, &plan, &seenFiles);
    sawStrings |= std::strcmp(name, "strings") == 0;
  }
  for (auto&& [k, v] : root) {
    std::string key(k.str());
    // Skips the sections read above. [crash] is left for later, because it writes into the string
    // table that [strings] sets up.
    if (done.count(key) || key == "crash") continue;
    if (!v.is_array() && !v.is_table()) Fail(ctx, k.source(), key, "unknown key");
    ReadSection(ctx, key, v, &plan, &seenFiles);
  }
  // Without a [strings] section the built-in texts must still be loaded, so an empty table is read
  // in its place and gives the one language English.
  if (!sawStrings) {
    toml::table empty;
    TableReader r(ctx, empty, "strings");
    ReadStrings(r, &plan.settings, &plan.warnings);
  }
  if (const toml::node* crash = root.get("crash")) ReadSection(ctx, "crash", *crash, &plan, &seenFiles);

  PackageSettings& s = plan.settings;
  if (s.productName.empty()) Fail(ctx, root.source(), "product.name", "missing (required)");
  if (s.taskbarText.empty()) s.taskbarText = s.productName;
  // The hash takes the product's name and version, so it must come after [product] has been read.
  // It replaces the plain password in the settings.
  s.password = HashPassword(s.password, s.productName, s.productVersion);
  // Decided here because [uninstall] and [flags] may both change the uninstaller bit.
  if (s.productFlags & pkg::kFlagUninstaller) plan.options.productFlags2 |= pkg::kFlags2UninstallerImage;
  // The lookup relies on the flag table holding an entry named master_product.
  if ((s.productFlags & FindFlagName("master_product")->bit) && s.masterKey.empty())
    Fail(ctx, root.source(), "product.master_key", "flags.master_product needs the master's key");
  // The compression and cipher bits follow the [package] options alone: they are set or cleared
  // here whatever the raw numbers in [flags] said, so that the flags agree with how the data is
  // written.
  if (plan.options.compress)
    s.productFlags |= pkg::kFlagCompressedData;
  else
    s.productFlags &= ~pkg::kFlagCompressedData;
  if (plan.options.cipher)
    plan.options.productFlags2 |= pkg::kFlags2Cipher;
  else
    plan.options.productFlags2 &= ~pkg::kFlags2Cipher;
  if (s.productFlags & pkg::kFlagGrantDirectoryRights)
    plan.warnings.push_back(path + ": flags.grant_directory_rights: every user of the computer may then change, "
                            "replace or delete the programs in the installation folder, also those an "
                            "administrator runs");
  // Needs the final texts, so it runs after [strings] and [crash]. Clashes are only warnings and
  // do not stop the load.
  for (const std::string& clash : AccessKeyClashes(s)) plan.warnings.push_back(path + ": " + clash);
  if (s.deletions.size() > 1000) Fail(ctx, root.source(), "delete", "at most 1000 entries");
  if (s.associations.size() > 1000) Fail(ctx, root.source(), "association", "at most 1000 entries");
  if (s.shortcuts.size() > 1000) Fail(ctx, root.source(), "shortcut", "at most 1000 entries");
  if (s.uninstallValues.size() > 1000) Fail(ctx, root.source(), "uninstall_value", "at most 1000 entries");
  if (s.closeRules.size() > 1000) Fail(ctx, root.source(), "close", "at most 1000 entries");
  // The installer refuses a package with such a line before it changes anything.
  if (!pkg::FirewallTextReadable(String(s.firewallPorts.c_str(), int(s.firewallPorts.size()))))
    Fail(ctx, root.source(), "install.firewall_text", "every line needs four fields separated by \";\"");
  // Needs the complete plan, as shortcuts come both from [[files]] and from [[shortcut]] entries.
  CheckShortcutsUnique(plan, path);
  return plan;
}

BuildPlan LoadManifest(const std::string& path) {
  // Binary mode hands the parser the text with its line breaks unchanged. The path is passed on as
  // well, for the messages and as the base of relative paths.
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) throw ManifestError(path + ": cannot read the manifest");
  std::ostringstream text;
  text << in.rdbuf();
  return LoadManifestText(text.str(), path);
}

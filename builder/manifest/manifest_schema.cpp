#include "builder/manifest/manifest_schema.h"

#include <map>
#include <vector>

#include "builder/manifest/crash_keys.h"
#include "builder/manifest/flag_names.h"
#include "builder/manifest/manifest_keys.h"
#include "builder/manifest/section_keys.h"
#include "builder/manifest/winget_keys.h"

namespace {

std::string Json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string Names(const EnumName* names) {
  std::string out;
  for (const EnumName* e = names; e && e->name; ++e) out += std::string(out.empty() ? "" : ", ") + Json(e->name);
  return "[" + out + "]";
}

const std::string kString = "\"type\": \"string\"";
const std::string kStrings = "\"anyOf\": [{\"type\": \"string\"}, {\"type\": \"array\", \"items\": {\"type\": \"string\"}}]";
const std::string kBoolean = "\"type\": \"boolean\"";

std::string Integer(int64_t min, int64_t max) {
  return "\"type\": \"integer\", \"minimum\": " + std::to_string(min) + ", \"maximum\": " + std::to_string(max);
}

std::string ChoiceOrInteger(const EnumName* names, int64_t max) {
  return "\"anyOf\": [{\"enum\": " + Names(names) + "}, {" + Integer(0, max) + "}]";
}

// TOML editors present date-times and dates as strings of those formats.
std::string Stamp(const char* word) {
  return "\"anyOf\": [{\"type\": \"string\", \"format\": \"date-time\"}, {\"type\": \"string\", \"format\": "
         "\"date\"}, {\"enum\": [\"none\"" + std::string(word ? ", \"" + std::string(word) + "\"" : "") + "]}]";
}

std::string SettingType(const ManifestKey& k) {
  switch (k.kind) {
    case KeyKind::kInt: return Integer(k.min, k.max);
    case KeyKind::kFloat: return "\"type\": \"number\"";
    case KeyKind::kBool: return kBoolean;
    case KeyKind::kColour:
      return "\"anyOf\": [{\"type\": \"string\", \"pattern\": \"^#[0-9A-Fa-f]{6}$\"}, {" + Integer(0, 0xFFFFFF) + "}]";
    case KeyKind::kEnum: return ChoiceOrInteger(k.names, k.max);
    case KeyKind::kDate: return Stamp(nullptr);
    case KeyKind::kFileList:
      return "\"anyOf\": [{\"type\": \"string\"}, {\"type\": \"array\", \"items\": {\"type\": \"string\"}, "
             "\"maxItems\": " + std::to_string(k.max) + "}]";
    default: return kString;
  }
}

std::string SectionKeyType(const SectionKey& k) {
  switch (k.shape) {
    case ValueShape::kStrings: return kStrings;
    case ValueShape::kBoolean: return kBoolean;
    case ValueShape::kInteger: return Integer(k.min, k.max);
    case ValueShape::kChoice: return "\"enum\": " + Names(k.names);
    case ValueShape::kChoiceOrInteger: return ChoiceOrInteger(k.names, k.max);
    case ValueShape::kAttributes:
      return "\"anyOf\": [{\"type\": \"array\", \"items\": {\"enum\": " + Names(k.names) + "}}, {" +
             Integer(k.min, k.max) + "}]";
    case ValueShape::kStamp: return Stamp("source");
    default: return kString;
  }
}

struct Section {
  bool list = false;
  std::vector<std::string> properties, required;
  std::string extra;  // further members of the section's object schema
};

class Schema {
 public:
  void Add(const std::string& dotted, const std::string& type, const std::string& meaning,
           const std::string& defaultText, bool list = false, bool required = false) {
    size_t dot = dotted.find('.');
    Section& s = sections_[dotted.substr(0, dot)];
    s.list = list;
    std::string name = dotted.substr(dot + 1);
    std::string description = meaning + (defaultText.empty() ? "" : " (default: " + defaultText + ")");
    s.properties.push_back(Json(name) + ": {" + type + ", \"description\": " + Json(description) + "}");
    if (required) s.required.push_back(Json(name));
  }
  void Extra(const std::string& section, const std::string& members) { sections_[section].extra = members; }

  std::string Text() const {
    std::string top;
    for (const auto& [name, s] : sections_) {
      std::string object = "{\"type\": \"object\", \"properties\": {\n      " + Join(s.properties, ",\n      ") + "}";
      if (!s.required.empty()) object += ", \"required\": [" + Join(s.required, ", ") + "]";
      object += s.extra.empty() ? ", \"additionalProperties\": false" : ", " + s.extra;
      object += "}";
      if (s.list) object = "{\"type\": \"array\", \"maxItems\": 1000, \"items\": " + object + "}";
      top += std::string(top.empty() ? "" : ",\n") + "    " + Json(name) + ": " + object;
    }
    return "{\n  \"$schema\": \"http://json-schema.org/draft-07/schema#\",\n"
           "  \"title\": \"keelhold-build manifest\",\n"
           "  \"description\": \"A product manifest of keelhold-build (docs/manifest.md).\",\n"
           "  \"type\": \"object\",\n  \"required\": [\"product\"],\n  \"additionalProperties\": false,\n"
           "  \"properties\": {\n" + top + "\n  }\n}\n";
  }

 private:
  static std::string Join(const std::vector<std::string>& parts, const std::string& by) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : by) + p;
    return out;
  }
  std::map<std::string, Section> sections_;
};

}  // namespace

std::string ManifestJsonSchema() {
  Schema schema;
  for (int i = 0; i < kManifestKeyCount; ++i) {
    const ManifestKey& k = kManifestKeys[i];
    schema.Add(k.key, SettingType(k), k.meaning, k.defaultText, false, std::string(k.key) == "product.name");
  }
  for (int i = 0; i < kSectionKeyCount; ++i) {
    const SectionKey& k = kSectionKeys[i];
    schema.Add(k.key, SectionKeyType(k), k.meaning, k.defaultText, k.list, k.required);
  }
  for (int i = 0; i < kCrashKeyCount; ++i)
    schema.Add(kCrashKeys[i].key, kString, kCrashKeys[i].meaning, Json(kCrashKeys[i].value));
  for (int i = 0; i < kWingetKeyCount; ++i)
    schema.Add(kWingetKeys[i].key, kWingetKeys[i].text ? kString : kStrings, kWingetKeys[i].meaning,
               kWingetKeys[i].defaultText);
  for (int i = 0; i < kFlagNameCount; ++i)
    schema.Add(std::string("flags.") + kFlagNames[i].key, kBoolean, kFlagNames[i].meaning,
               kFlagNames[i].defaultOn ? "true" : "false");
  schema.Add("flags.extra", Integer(INT64_MIN, INT64_MAX), "further ProductFlags bits, ORed in", "0");
  schema.Add("flags.extra2", Integer(0, 0xFFFFFFFFLL), "further ProductFlags2 bits, ORed in", "0");
  // Numbered texts for every language, and a table of them per language.
  const std::string text = "\"^[0-9]{1,4}$\": {\"type\": \"string\"}";
  schema.Extra("strings", "\"patternProperties\": {" + text + "}, \"additionalProperties\": {\"type\": \"object\", "
                          "\"patternProperties\": {" + text + "}, \"additionalProperties\": false}");
  return schema.Text();
}

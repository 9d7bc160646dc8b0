#include "builder/writer/settings_writer.h"

#include <cstring>

#include "builder/core/byte_writer.h"
#include "package/format.h"

namespace {

using pkg::FieldKind;

[[noreturn]] void Refuse(const pkg::SettingsField& f, const std::string& why) {
  throw std::runtime_error("settings field " + std::to_string(f.number) + " (" + f.name + "): " + why);
}

void WriteScalar(ByteWriter& w, FieldKind kind, const FieldValue& v, const pkg::SettingsField& f) {
  switch (kind) {
    case FieldKind::U8: w.U8(static_cast<uint8_t>(v.number)); break;
    case FieldKind::U16: w.U16(static_cast<uint16_t>(v.number)); break;
    case FieldKind::U32:
    case FieldKind::EndMark: w.U32(static_cast<uint32_t>(v.number)); break;
    case FieldKind::U64: w.U64(v.number); break;
    case FieldKind::F64: w.F64(v.real); break;
    case FieldKind::ZString:
      if (v.bytes.find('\0') != std::string::npos) Refuse(f, "a text cannot contain a NUL");
      w.ZString(v.bytes);
      break;
    case FieldKind::WZString:
      if (v.wide.find(u'\0') != std::u16string::npos) Refuse(f, "a text cannot contain a NUL");
      w.WZString(v.wide);
      break;
    case FieldKind::Blob8:
      if (v.bytes.size() > 0xFF) Refuse(f, "longer than 255 bytes");
      w.U8(static_cast<uint8_t>(v.bytes.size()));
      w.Raw(v.bytes);
      break;
    case FieldKind::Blob16:
      if (v.bytes.size() > 0xFFFF) Refuse(f, "longer than 65535 bytes");
      w.U16(static_cast<uint16_t>(v.bytes.size()));
      w.Raw(v.bytes);
      break;
    case FieldKind::Blob32:
      if (v.bytes.size() > 0x7FFFFFFF) Refuse(f, "too large");
      w.U32(static_cast<uint32_t>(v.bytes.size()));
      w.Raw(v.bytes);
      break;
    case FieldKind::Bytes:
      if (v.bytes.size() != f.limit) Refuse(f, "must be exactly " + std::to_string(f.limit) + " bytes");
      w.Raw(v.bytes);
      break;
    case FieldKind::DateTime: w.DateTime(v.time); break;
    default: Refuse(f, "not a scalar");
  }
}

void WriteList(ByteWriter& w, const FieldValue& v, const pkg::SettingsField& f) {
  if (v.elements.size() > f.limit) Refuse(f, "more than " + std::to_string(f.limit) + " entries");
  if (f.kind == FieldKind::CountedList) w.U32(static_cast<uint32_t>(v.elements.size()));
  for (const std::vector<FieldValue>& e : v.elements) {
    if (e.size() != f.memberCount) Refuse(f, "an entry has the wrong number of values");
    if (f.kind == FieldKind::SentinelList && e[0].bytes == f.sentinel)
      Refuse(f, std::string("an entry may not be named \"") + f.sentinel + "\"");
    for (size_t m = 0; m < f.memberCount; ++m) WriteScalar(w, f.members[m].kind, e[m], f);
  }
  // The end entry carries only its first member.
  if (f.kind == FieldKind::SentinelList) w.ZString(f.sentinel);
}

void WriteWide(ByteWriter& w, const std::u16string& text, const pkg::SettingsField& f) {
  if (text.find(u'\0') != std::u16string::npos) Refuse(f, "a text cannot contain a NUL");
  w.WZString(text);
}

bool IsNumber(FieldKind k) {
  return k == FieldKind::U8 || k == FieldKind::U16 || k == FieldKind::U32 || k == FieldKind::U64;
}

}  // namespace

std::string EncodeSettings(const std::vector<FieldValue>& rows) {
  if (rows.size() != pkg::kSettingsFieldRows) throw std::runtime_error("settings rows do not match the format");
  ByteWriter w;
  const uint64_t productFlags = rows[0].number;
  size_t languages = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const pkg::SettingsField& f = pkg::kSettingsFields[i];
    const FieldValue& v = rows[i];
    if (f.gate == pkg::FieldGate::ProductFlag && !(productFlags & f.flag)) continue;
    if (f.gate == pkg::FieldGate::LeadNonZero) {
      size_t lead = i;
      while (lead > 0 && pkg::kSettingsFields[lead - 1].number == f.number) --lead;
      const FieldValue& l = rows[lead];
      if (l.number == 0 && l.bytes.empty()) continue;
    }
    if (IsNumber(f.kind) && f.code != 0 && (v.number < f.minimum || v.number > f.limit))
      Refuse(f, "must lie in " + std::to_string(f.minimum) + " to " + std::to_string(f.limit));
    switch (f.kind) {
      case FieldKind::BlobList:
        if (v.blobs.size() > f.limit) Refuse(f, "more than " + std::to_string(f.limit) + " texts");
        w.U32(static_cast<uint32_t>(v.blobs.size()));
        for (const std::string& b : v.blobs) {
          w.U32(static_cast<uint32_t>(b.size()));
          w.Raw(b);
        }
        break;
      case FieldKind::CountedList:
      case FieldKind::SentinelList: WriteList(w, v, f); break;
      case FieldKind::LanguageNames:
        if (v.names.size() != languages) Refuse(f, "the language count does not match the names");
        for (const std::u16string& n : v.names) WriteWide(w, n, f);
        break;
      case FieldKind::StringTable:
        for (const std::vector<std::u16string>& texts : v.table) {
          if (texts.size() != languages) Refuse(f, "every string needs a text in every language");
          for (const std::u16string& t : texts) WriteWide(w, t, f);
        }
        break;
      default: WriteScalar(w, f.kind, v, f);
    }
    if (f.kind == FieldKind::U8 && std::strcmp(f.name, "language_count") == 0) languages = v.number;
  }
  return w.bytes();
}

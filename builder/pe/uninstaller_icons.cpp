#include "builder/pe/uninstaller_icons.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "package/format.h"

namespace {

constexpr uint16_t kRtIcon = 3, kRtGroupIcon = 14, kLanguage = 1033;
constexpr size_t kOptSectionAlignment = 32, kOptFileAlignment = 36, kOptChecksum = 64;
constexpr size_t kOptDirectories = 96, kResourceDirectory = 2, kRelocDirectory = 5;
constexpr uint32_t kSubdirectory = 0x80000000;

[[noreturn]] void Bad(const std::string& why) { throw std::runtime_error("uninstaller icon: " + why); }

uint32_t Align(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

struct Bytes {
  const std::string& s;
  uint32_t U32(size_t at) const {
    if (at + 4 > s.size()) Bad("truncated resources");
    return pkg::LoadU32(reinterpret_cast<const uint8_t*>(s.data()) + at);
  }
  uint16_t U16(size_t at) const {
    if (at + 2 > s.size()) Bad("truncated resources");
    return pkg::LoadU16(reinterpret_cast<const uint8_t*>(s.data()) + at);
  }
};

void Put32(std::string* s, size_t at, uint32_t v) { pkg::StoreU32(reinterpret_cast<uint8_t*>(&(*s)[at]), v); }
void Put16(std::string* s, size_t at, uint16_t v) { pkg::StoreU16(reinterpret_cast<uint8_t*>(&(*s)[at]), v); }

// A directory entry's name: a number, or a counted UTF-16 text (kept raw).
struct Key {
  bool named = false;
  uint32_t id = 0;
  std::string name;
  bool operator<(const Key& o) const {
    if (named != o.named) return named;  // named entries come first
    return named ? name < o.name : id < o.id;
  }
};

struct Leaf {
  std::string data;
  uint32_t codePage = 0;
};
using Languages = std::map<Key, Leaf>;
using Names = std::map<Key, Languages>;
using Types = std::map<Key, Names>;

struct Section {
  size_t entry;  // offset of its header in the image
  uint32_t va, vsize, raw, rawSize;
};

class ResourceReader {
 public:
  ResourceReader(const std::string& image, const Section& rsrc) : b_{image}, rsrc_(rsrc) {}
  Types Read() {
    Types types;
    ForEach(0, 0, [&](const Key& type, uint32_t sub) {
      ForEach(sub, 1, [&](const Key& name, uint32_t langs) {
        ForEach(langs, 2, [&](const Key& lang, uint32_t leaf) { types[type][name][lang] = Data(leaf); });
      });
    });
    return types;
  }

 private:
  size_t At(uint32_t offset, size_t n) const {
    if (uint64_t(offset) + n > rsrc_.rawSize) Bad("resource offset outside the section");
    return rsrc_.raw + offset;
  }
  template <typename F>
  void ForEach(uint32_t dir, int level, F each) {
    size_t at = At(dir, 16);
    uint32_t count = uint32_t(b_.U16(at + 12)) + b_.U16(at + 14);
    for (uint32_t i = 0; i < count; ++i) {
      size_t e = At(dir + 16 + 8 * i, 8);
      uint32_t name = b_.U32(e), target = b_.U32(e + 4);
      bool sub = (target & kSubdirectory) != 0;
      if (sub != (level < 2)) Bad("resource tree of unexpected depth");
      each(KeyOf(name), target & ~kSubdirectory);
    }
  }
  Key KeyOf(uint32_t name) const {
    Key k;
    k.named = (name & kSubdirectory) != 0;
    if (!k.named) {
      k.id = name;
      return k;
    }
    size_t at = At(name & ~kSubdirectory, 2);
    uint16_t chars = b_.U16(at);
    k.name = b_.s.substr(At((name & ~kSubdirectory) + 2, 2u * chars), 2u * chars);
    return k;
  }
  Leaf Data(uint32_t entry) const {
    size_t at = At(entry, 16);
    uint32_t rva = b_.U32(at), size = b_.U32(at + 4);
    if (rva < rsrc_.va || uint64_t(rva - rsrc_.va) + size > rsrc_.rawSize) Bad("resource data outside the section");
    return Leaf{b_.s.substr(rsrc_.raw + (rva - rsrc_.va), size), b_.U32(at + 8)};
  }
  Bytes b_;
  Section rsrc_;
};

// The section's bytes for `types`, laid out as linkers do: every directory,
// then the data entries, the names and the data, for a section at `va`.
std::string WriteResources(const Types& types, uint32_t va) {
  size_t dirs = 16 + 8 * types.size(), leaves = 0, names = 0;
  for (auto& [type, byName] : types) {
    dirs += 16 + 8 * byName.size();
    for (auto& [name, byLang] : byName) dirs += 16 + 8 * byLang.size(), leaves += byLang.size();
  }
  auto nameSize = [](const Key& k) { return k.named ? 2 + k.name.size() : 0; };
  for (auto& [type, byName] : types) {
    names += nameSize(type);
    for (auto& [name, byLang] : byName) {
      names += nameSize(name);
      for (auto& [lang, leaf] : byLang) names += nameSize(lang);
    }
  }
  std::string out(dirs + 16 * leaves, '\0');
  size_t nextDir = 0, nextLeaf = dirs, nextName = out.size();
  out.resize(Align(uint32_t(out.size() + names), 8), '\0');
  auto writeName = [&](const Key& k) -> uint32_t {
    if (!k.named) return k.id;
    size_t at = nextName;
    Put16(&out, at, uint16_t(k.name.size() / 2));
    out.replace(at + 2, k.name.size(), k.name);
    nextName += 2 + k.name.size();
    return uint32_t(at) | kSubdirectory;
  };
  // A directory of `entries`; fill(key, value) gives each entry's target.
  auto writeDir = [&](auto& entries, auto fill) {
    size_t at = nextDir;
    size_t named = std::count_if(entries.begin(), entries.end(), [](auto& e) { return e.first.named; });
    Put16(&out, at + 12, uint16_t(named));
    Put16(&out, at + 14, uint16_t(entries.size() - named));
    nextDir += 16 + 8 * entries.size();
    size_t e = at + 16;
    for (auto& [key, value] : entries) {
      Put32(&out, e, writeName(key));
      Put32(&out, e + 4, fill(value));
      e += 8;
    }
    return uint32_t(at);
  };
  writeDir(types, [&](const Names& byName) {
    return writeDir(byName, [&](const Languages& byLang) {
      return writeDir(byLang, [&](const Leaf& leaf) {
        size_t at = nextLeaf;
        nextLeaf += 16;
        out.resize(Align(uint32_t(out.size()), 8), '\0');
        Put32(&out, at, va + uint32_t(out.size()));
        Put32(&out, at + 4, uint32_t(leaf.data.size()));
        Put32(&out, at + 8, leaf.codePage);
        out += leaf.data;
        return uint32_t(at);
      }) | kSubdirectory;
    }) | kSubdirectory;
  });
  return out;
}

// RT_ICON 1..n and the group of the icon file, as the installer writes them.
void PutIcons(Types* types, const std::string& ico) {
  Bytes b{ico};
  if (ico.size() < 6 || b.U16(0) != 0 || (b.U16(2) != 1 && b.U16(2) != 2) || b.U16(4) > 1000)
    Bad("not an icon file");
  const uint16_t count = b.U16(4);
  std::string group(6, '\0');
  Put16(&group, 2, 1);
  Put16(&group, 4, count);
  Key lang;
  lang.id = kLanguage;
  for (uint16_t i = 0; i < count; ++i) {
    size_t e = 6 + 16 * size_t(i);
    uint32_t size = b.U32(e + 8), offset = b.U32(e + 12);
    if (uint64_t(offset) + size > ico.size()) Bad("an image lies outside the icon file");
    Key id;
    id.id = i + 1u;
    Key type;
    type.id = kRtIcon;
    (*types)[type][id][lang] = Leaf{ico.substr(offset, size), 0};
    group += ico.substr(e, 12);
    group.append(2, '\0');
    Put16(&group, group.size() - 2, uint16_t(i + 1));
  }
  Key type, one;
  type.id = kRtGroupIcon;
  one.id = 1;
  (*types)[type][one][lang] = Leaf{group, 0};
}

}  // namespace

std::string WithUninstallerIcons(const std::string& image, const std::string& iconFile) {
  Bytes b{image};
  const uint32_t pe = b.U32(pkg::kPeOffsetField);
  const size_t opt = pe + 24;
  const uint16_t count = b.U16(pe + pkg::kPeSectionCountField);
  const size_t table = opt + b.U16(pe + pkg::kPeOptionalSizeField);
  std::vector<Section> sections;
  for (uint16_t i = 0; i < count; ++i) {
    size_t e = table + pkg::kSectionEntrySize * i;
    sections.push_back({e, b.U32(e + 12), b.U32(e + 8), b.U32(e + 20), b.U32(e + 16)});
  }
  if (b.U32(opt + kOptDirectories - 4) <= kRelocDirectory) Bad("the runtime's header lists too few directories");
  const uint32_t resourceVa = b.U32(opt + kOptDirectories + 8 * kResourceDirectory);
  auto rsrc = std::find_if(sections.begin(), sections.end(), [&](const Section& s) { return s.va == resourceVa; });
  if (resourceVa == 0 || rsrc == sections.end()) Bad("the runtime has no resource section");
  // Only sections that follow it in the file and in memory can move, and of
  // those only the relocations, which name no address of their own.
  const uint32_t relocVa = b.U32(opt + kOptDirectories + 8 * kRelocDirectory);
  for (auto s = rsrc + 1; s != sections.end(); ++s)
    if (s->va != relocVa || s + 1 != sections.end()) Bad("the resource section must be last but for relocations");
  if (rsrc->raw + rsrc->rawSize > image.size()) Bad("truncated resource section");

  Types types = ResourceReader(image, *rsrc).Read();
  PutIcons(&types, iconFile);
  const std::string resources = WriteResources(types, rsrc->va);
  const uint32_t fileAlign = b.U32(opt + kOptFileAlignment), sectionAlign = b.U32(opt + kOptSectionAlignment);

  std::string out = image.substr(0, rsrc->raw);
  const uint32_t rawSize = Align(uint32_t(resources.size()), fileAlign);
  out += resources;
  out.resize(rsrc->raw + rawSize, '\0');
  int64_t initialized = int64_t(rawSize) - rsrc->rawSize;
  Put32(&out, rsrc->entry + 8, uint32_t(resources.size()));
  Put32(&out, rsrc->entry + 16, rawSize);
  Put32(&out, opt + kOptDirectories + 8 * kResourceDirectory + 4, uint32_t(resources.size()));
  uint32_t end = Align(rsrc->va + uint32_t(resources.size()), sectionAlign);
  if (rsrc + 1 != sections.end()) {
    const Section& reloc = *(rsrc + 1);
    Put32(&out, reloc.entry + 12, end);
    Put32(&out, reloc.entry + 20, uint32_t(out.size()));
    Put32(&out, opt + kOptDirectories + 8 * kRelocDirectory, end + (relocVa - reloc.va));
    out += image.substr(reloc.raw, reloc.rawSize);
    end = Align(end + std::max(reloc.vsize, reloc.rawSize), sectionAlign);
  }
  Put32(&out, pe + pkg::kPeImageSizeField, end);
  Put32(&out, pe + pkg::kPeInitializedDataField, uint32_t(int64_t(b.U32(pe + pkg::kPeInitializedDataField)) + initialized));
  Put32(&out, opt + kOptChecksum, 0);  // signing sets it
  return out;
}

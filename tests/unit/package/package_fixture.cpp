/*
 * Turns a description of a package into the bytes of an installer file that the reader's tests
 * open. Settings::Build walks the shared field table to write the settings block, and ItemStream
 * writes the file records. BuildInstaller then compresses, masks or enciphers both, puts a header
 * before them and wraps the section in a small PE file. Lengths and checksums are filled in once
 * the bytes they cover are final, so the order of those steps matters. Deltas and overrides in the
 * input change single values while the rest of the file stays consistent.
 */
#include "package_fixture.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "package/blowfish.h"
#include "package/checksum.h"
#include "package/format.h"
#include "package/mask.h"
#include "package/settings_fields.h"

namespace fixture {

namespace {

using pkg::FieldKind;

// The integer writers keep the low bits of v and put the low byte first, so negative values cast
// to unsigned come out in two's complement.
void U8(Bytes& b, uint64_t v) { b.push_back(uint8_t(v)); }
void U16(Bytes& b, uint64_t v) {
    U8(b, v);
    U8(b, v >> 8);
}
void U32(Bytes& b, uint64_t v) {
    U16(b, v);
    U16(b, v >> 16);
}
void Raw(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
void Z(Bytes& b, const std::string& s) {
    Raw(b, s);
    b.push_back(0);
}
void WZ(Bytes& b, const std::u16string& s) {
    for (char16_t c : s) U16(b, c);
    U16(b, 0);
}

// Writes one value in the form its kind calls for. The size is used by the fixed-length Bytes kind
// alone.
void WriteValue(Bytes& b, FieldKind kind, uint32_t size, const Value& v) {
    switch (kind) {
        case FieldKind::U8: U8(b, v.number); break;
        case FieldKind::U16: U16(b, v.number); break;
        case FieldKind::U32: U32(b, v.number); break;
        case FieldKind::U64: U32(b, v.number), U32(b, v.number >> 32); break;
        case FieldKind::F64: {
            uint8_t raw[8];
            // Copies the double's bit pattern in the byte order of the machine.
            std::memcpy(raw, &v.real, 8);
            b.insert(b.end(), raw, raw + 8);
            break;
        }
        case FieldKind::ZString: Z(b, v.bytes); break;
        case FieldKind::WZString: WZ(b, v.wide); break;
        // The length is cut to the prefix's width, so a Blob8 text must stay within 255 bytes and
        // a Blob16 text within 65535 for the block to remain readable.
        case FieldKind::Blob8: U8(b, v.bytes.size()), Raw(b, v.bytes); break;
        case FieldKind::Blob16: U16(b, v.bytes.size()), Raw(b, v.bytes); break;
        case FieldKind::Blob32: U32(b, v.bytes.size()), Raw(b, v.bytes); break;
        case FieldKind::Bytes: {
            std::string s = v.bytes;
            // Fixed-length fields are filled up with zero bytes, or cut when the text is longer.
            s.resize(size);
            Raw(b, s);
            break;
        }
        case FieldKind::DateTime:
            // Of the six words only the first comes from the value; 2005 is written as 2005, 1, 1,
            // 1, 1, 1.
            for (int i = 0; i < 6; ++i) U32(b, i == 0 ? v.number : 1);
            break;
        // List and table kinds are written by Build itself and must not arrive here.
        default: throw std::logic_error("not a value kind");
    }
}

// A missing key yields one shared empty value, so the reference stays valid and the field is
// written as zero or as an empty text.
const Value& Get(const std::map<std::string, Value>& m, const std::string& key) {
    static const Value empty;
    auto it = m.find(key);
    return it == m.end() ? empty : it->second;
}

// Looks at the number and the narrow text only; a value holding just a wide text or a real counts
// as absent.
bool Present(const Value& v) { return v.number != 0 || !v.bytes.empty(); }

}  // namespace

// Writes the rows in table order, leaving out those whose gate is closed. The reader has to skip
// the same rows, or all that follows would be read from the wrong place.
Bytes Settings::Build() const {
    Bytes b;
    uint64_t productFlags = Get(values, "product_flags").number;
    const Value* lead = nullptr;
    for (size_t i = 0; i < pkg::kSettingsFieldRows; ++i) {
        const pkg::SettingsField& row = pkg::kSettingsFields[i];
        // The first row of a field number becomes the lead, and later rows of that number with the
        // LeadNonZero gate are judged by it.
        if (i == 0 || row.number != pkg::kSettingsFields[i - 1].number) lead = &Get(values, row.name);
        if (row.gate == pkg::FieldGate::ProductFlag && !(productFlags & row.flag)) continue;
        if (row.gate == pkg::FieldGate::LeadNonZero && !Present(*lead)) continue;
        const Value& v = Get(values, row.name);
        // An override replaces the written count alone; the elements that follow keep their real
        // number.
        auto count = [&](size_t real) {
            auto it = countOverride.find(row.name);
            return it == countOverride.end() ? uint32_t(real) : it->second;
        };
        auto writeElement = [&](const Element& e, size_t first) {
            // Members are taken from the table, not from the element: a missing one is written as
            // zero or empty, and an unknown key is ignored.
            for (size_t m = first; m < row.memberCount; ++m)
                WriteValue(b, row.members[m].kind, 0, Get(e, row.members[m].name));
        };
        switch (row.kind) {
            case FieldKind::BlobList:
                U32(b, count(v.blobs.size()));
                for (const auto& blob : v.blobs) U32(b, blob.size()), Raw(b, blob);
                break;
            case FieldKind::CountedList:
                U32(b, count(v.list.size()));
                for (const auto& e : v.list) writeElement(e, 0);
                break;
            case FieldKind::SentinelList: {
                for (const auto& e : v.list) writeElement(e, 0);
                // Field 69 has its own switch; the other sentinel lists share omitClosingSentinel.
                bool omit = row.number == 69 ? omitDeletionSentinel : omitClosingSentinel;
                if (!omit) Z(b, row.sentinel);
                break;
            }
            case FieldKind::LanguageNames:
                for (const auto& name : languages) WZ(b, name);
                break;
            case FieldKind::StringTable:
                // Each string has one text for each language in the list, so short rows are filled
                // with empty texts and surplus ones are dropped.
                for (const auto& texts : strings)
                    for (size_t l = 0; l < languages.size(); ++l) WZ(b, l < texts.size() ? texts[l] : u"");
                break;
            // Asks whether the key exists, not whether it is nonzero, so that a test can write any
            // end mark, even 0.
            case FieldKind::EndMark: U32(b, values.count("end_mark") ? v.number : pkg::kSettingsEndMark); break;
            default:
                // Fields 76 and 77 follow the real numbers of languages and strings unless a test
                // sets them, which lets a count disagree with its table.
                if (row.number == 76 && !values.count(row.name)) {
                    U8(b, languages.size());
                } else if (row.number == 77 && !values.count(row.name)) {
                    U32(b, strings.size());
                } else {
                    WriteValue(b, row.kind, row.limit, v);
                }
        }
    }
    return b;
}

uint32_t Checksum(const Bytes& bytes) { return pkg::PackageChecksum(bytes.data(), bytes.size()); }
// Overwrites four bytes in place; the buffer must already reach at + 4.
void PutU32(Bytes& bytes, size_t at, uint32_t value) { pkg::StoreU32(bytes.data() + at, value); }
uint32_t GetU32(const Bytes& bytes, size_t at) { return pkg::LoadU32(bytes.data() + at); }

namespace {

Bytes Deflate(const Bytes& in) {
    uLongf size = compressBound(uLong(in.size()));
    Bytes out(size);
    // On entry size is the worst case from compressBound, on return the length actually used, to
    // which the buffer is then cut.
    if (compress2(out.data(), &size, in.data(), uLong(in.size()), 6) != Z_OK) throw std::runtime_error("deflate");
    out.resize(size);
    return out;
}

Bytes Encipher(const Bytes& in, const uint8_t* key) {
    pkg::Blowfish cipher(key, 8);
    Bytes out(pkg::EncipheredSize(in.size()));
    pkg::EncipherBuffer(cipher, in.data(), in.size(), out.data());
    return out;
}

// Writes one file record. Two parts are conditional: the icon text when flag bit 1 or 2 is set,
// and the UI level for kind 11.
Bytes Record(const File& f) {
    Bytes b;
    Z(b, f.name);
    U32(b, f.kind);
    U32(b, f.flags);
    U32(b, uint32_t(f.attributes));
    for (int v : f.time) U32(b, uint32_t(v));
    Z(b, f.label);
    if (f.flags & 3) Z(b, f.shortcutIcon);
    Z(b, f.arguments);
    Z(b, f.subfolder);
    Z(b, f.workingFolder);
    if (f.kind == 11) U32(b, uint32_t(f.uiLevel));
    Raw(b, f.content);
    Bytes content(f.content.begin(), f.content.end());
    // The delta is added in 64 bits and then cut to 32, so a checksum of 0xFFFFFFFF with delta 1
    // becomes 0.
    U32(b, uint32_t(int64_t(Checksum(content)) + f.checksumDelta));
    return b;
}

}  // namespace

Bytes ItemStream(const std::vector<File>& files) {
    Bytes items;
    for (const auto& f : files) {
        Bytes r = Record(f);
        // The length counts the record without its own four bytes.
        U32(items, r.size());
        items.insert(items.end(), r.begin(), r.end());
    }
    return items;
}

Bytes BuildInstaller(const Package& p, Layout* layoutOut) {
    Layout layout;
    // Works on a copy, so the caller's package can be changed and built again. Both settings below
    // must be in place before Build runs, since they are part of the block and of its checksum.
    Settings settings = p.settings;
    uint64_t& flags = settings.values["product_flags"].number;
    if (p.compressed) flags |= pkg::kFlagCompressedData; else flags &= ~pkg::kFlagCompressedData;
    settings.values["data_from_file"] = Value(p.dataFromFile ? 1 : 0);
    bool cipher = (p.flags2 & pkg::kFlags2Cipher) != 0;

    Bytes inflated = settings.Build();
    // The settings key is both the block's checksum and its mask. With a delta the block is masked
    // with the changed key too, so it still unmasks and inflates and only the checksum comparison
    // fails.
    uint32_t key = uint32_t(int64_t(Checksum(inflated)) + p.settingsKeyDelta);
    Bytes stored = Deflate(inflated);
    if (cipher) stored = Encipher(stored, p.cipherKey);
    else pkg::ApplyMask(stored.data(), stored.size(), key);

    // Item stream, cut into chunks.
    Bytes items = ItemStream(p.files);
    Bytes data;
    // Chunks are cut without regard to records: 130 bytes with a chunk size of 61 give 61, 61 and
    // 8. The chunk size must not be zero, or the loop would not advance.
    for (size_t at = 0; at < items.size(); at += p.chunkSize) {
        Bytes piece(items.begin() + at, items.begin() + std::min(items.size(), at + p.chunkSize));
        // Compression comes before the cipher, and the checksum is taken last, over the bytes as
        // stored.
        if (p.compressed) piece = Deflate(piece);
        if (cipher) piece = Encipher(piece, p.cipherKey);
        U32(data, piece.size());
        U32(data, Checksum(piece));
        data.insert(data.end(), piece.begin(), piece.end());
    }

    Bytes section;
    // With the version text "31.0.6", seven bytes with its terminator, the later fields lie at 11
    // (flags2), 15 (settings size), 19 (key), 23 (image checksum), 27 (package length), 31 (file
    // count), 35 (data length), 39 (data checksum) and 43 (file sizes).
    U32(section, pkg::kPackageMagic);
    Z(section, p.version);
    U32(section, p.flags2);
    U32(section, stored.size());
    U32(section, key);
    size_t imageChecksumAt = section.size();
    U32(section, 0);
    size_t packageLengthAt = section.size();
    U32(section, 0);
    U32(section, p.files.size());
    U32(section, data.size());
    U32(section, Checksum(data));
    for (const auto& f : p.files) U32(section, f.content.size());
    if (cipher) section.insert(section.end(), p.cipherKey, p.cipherKey + 8);
    layout.settingsOffset = section.size();
    section.insert(section.end(), stored.begin(), stored.end());
    layout.dataOffset = section.size();
    section.insert(section.end(), data.begin(), data.end());
    // Covers header, settings and data, so it can be set only when the data has been appended.
    PutU32(section, packageLengthAt, section.size());

    // A PE file of four empty sections and `.setup` last.
    const size_t peOffset = 64, optionalSize = 224, sections = 5;
    layout.peOffset = peOffset;
    // 64 + 24 + 224 puts the section table at 312; five headers of 40 bytes end at 512, which is
    // already a multiple of 512 and so becomes the section's offset.
    layout.sectionTable = peOffset + 24 + optionalSize;
    size_t headersEnd = layout.sectionTable + sections * 40;
    layout.sectionOffset = (headersEnd + 511) & ~size_t(511);
    Bytes file(layout.sectionOffset, 0);
    file[0] = 'M';
    file[1] = 'Z';
    file[0x3C] = uint8_t(peOffset);
    std::memcpy(&file[peOffset], "PE\0\0", 4);
    pkg::StoreU16(&file[peOffset + 4], 0x14C);
    pkg::StoreU16(&file[peOffset + 6], sections);
    pkg::StoreU16(&file[peOffset + 20], optionalSize);
    for (size_t i = peOffset + 96; i < layout.sectionTable; ++i) file[i] = uint8_t(i * 7);  // checksummed bytes
    // An unsigned program: no certificate table (signing fills the entry in later).
    std::memset(&file[peOffset + pkg::kPeSecurityDirectoryField], 0, 8);
    PutU32(file, peOffset + 24 + 8, 0x1000 + uint32_t(section.size()));  // SizeOfInitializedData
    PutU32(file, peOffset + 24 + 56, 0x10000 + uint32_t(section.size())); // SizeOfImage
    const char* names[sections] = {".text", ".data", ".rdata", ".rsrc", ".setup"};
    for (size_t i = 0; i < sections; ++i) {
        size_t e = layout.sectionTable + i * 40;
        std::memcpy(&file[e], names[i], std::strlen(names[i]));
        PutU32(file, e + 12, uint32_t(0x1000 * (i + 1)));
        // Only `.setup` gets sizes and a file offset; the zeros in the other four headers make
        // them empty.
        if (i + 1 == sections) {
            PutU32(file, e + 8, uint32_t(section.size()));
            PutU32(file, e + 16, uint32_t(section.size()));
            PutU32(file, e + 20, uint32_t(layout.sectionOffset));
        }
    }
    // Covers bytes 156 to 511 with the present layout, so all header writes must come before it.
    // The result goes into the section, outside that range, and before the section is copied into
    // the file.
    uint32_t imageChecksum =
        pkg::PackageChecksum(file.data() + peOffset + 92, layout.sectionOffset - (peOffset + 92));
    PutU32(section, imageChecksumAt, imageChecksum);
    file.insert(file.end(), section.begin(), section.end());
    file.insert(file.end(), p.trailing.begin(), p.trailing.end());
    if (layoutOut) *layoutOut = layout;
    return file;
}

}  // namespace fixture

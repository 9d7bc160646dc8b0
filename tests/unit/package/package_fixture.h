#pragma once

// Builds installer files for the reader's tests: a minimal PE file whose last
// section is a `.setup` package written from the shared settings table, with
// every value and every structural field open to damage.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

struct Value;
using Element = std::map<std::string, Value>;

struct Value {
    uint64_t number = 0;
    double real = 0;
    std::string bytes;        // zstring, blob or bytes(n)
    std::u16string wide;      // wzstring
    std::vector<Element> list;
    std::vector<std::string> blobs;
    bool hasList = false;

    Value() = default;
    Value(uint64_t n) : number(n) {}
    Value(int n) : number(uint64_t(uint32_t(n))) {}
    Value(double d) : real(d) {}
    Value(const char* s) : bytes(s) {}
    Value(std::string s) : bytes(std::move(s)) {}
    Value(std::u16string w) : wide(std::move(w)) {}
    Value(const char16_t* w) : wide(w) {}
    static Value List(std::vector<Element> l) {
        Value v;
        v.list = std::move(l);
        v.hasList = true;
        return v;
    }
    static Value Blobs(std::vector<std::string> b) {
        Value v;
        v.blobs = std::move(b);
        return v;
    }
};

// The settings block in its inflated form.
struct Settings {
    std::map<std::string, Value> values;  // by row name; absent: zero / empty
    std::vector<std::u16string> languages = {u"English"};
    std::vector<std::vector<std::u16string>> strings;  // [number][language]
    // Damage: counts written instead of the real ones, a missing sentinel.
    std::map<std::string, uint32_t> countOverride;
    bool omitDeletionSentinel = false;
    bool omitClosingSentinel = false;

    Bytes Build() const;
};

struct File {
    std::string name = "file.txt";
    uint32_t kind = 0;
    uint32_t flags = 0;
    int32_t attributes = -1;
    int32_t time[6] = {2024, 5, 6, 7, 8, 9};
    std::string label, shortcutIcon, arguments, subfolder, workingFolder;
    int32_t uiLevel = 0;
    std::string content;
    int64_t checksumDelta = 0;  // damage: added to the content checksum
};

struct Package {
    Settings settings;
    std::vector<File> files;
    uint32_t flags2 = 0;
    uint8_t cipherKey[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    size_t chunkSize = 4194304;   // item-stream bytes per chunk
    bool compressed = true;       // also sets ProductFlags 0x20 in the settings
    bool dataFromFile = false;    // also sets the data-from-file byte
    std::string trailing;         // bytes after the section in the file
    std::string version = "31.0.6";
    int64_t settingsKeyDelta = 0; // damage: added to K
};

// The whole installer file. layout receives where things were put.
struct Layout {
    size_t sectionOffset = 0;  // raw file offset of `.setup`
    size_t sectionTable = 0;
    size_t settingsOffset = 0; // in the section
    size_t dataOffset = 0;     // in the section
    size_t peOffset = 64;
};
Bytes BuildInstaller(const Package& package, Layout* layout = nullptr);
// The item stream of the files: u32 length + record, for each.
Bytes ItemStream(const std::vector<File>& files);

uint32_t Checksum(const Bytes& bytes);
void PutU32(Bytes& bytes, size_t at, uint32_t value);
uint32_t GetU32(const Bytes& bytes, size_t at);

}  // namespace fixture

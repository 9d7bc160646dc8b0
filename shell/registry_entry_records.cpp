#include "shell/registry_entry_records.h"

#include "package/csv.h"
#include "package/session_values.h"
#include "base/registry.h"

const wchar_t kEveryUserRoot[] = L"\\HKAU\\";

namespace {
constexpr uint32_t kBitness64 = 1;
constexpr int kUtf8 = 65001;
}  // namespace

Vector<RegistryEntryRecord> ReadRegistryEntryRecords(const String& text) {
    Vector<RegistryEntryRecord> records;
    Vector<String> lines;
    text.Split(lines, "", kSplitAtLineBreak);
    for (int i = 0; i < lines.Count(); ++i) {
        String line = lines[i];
        line.Trim();
        if (line.IsEmpty()) continue;
        RegistryEntryRecord& record = records.AddNew();
        record.line = line;
        ParseCsvRecord(line, record.fields);
    }
    return records;
}

bool EveryUserPath(const String& utf8Path, String& widePath, String& subKey) {
    utf8Path.ToWide(widePath, kUtf8);
    if (!widePath.StartsWithW(kEveryUserRoot)) return false;
    subKey = widePath.SubstrW(WLen(kEveryUserRoot));
    return true;
}

unsigned ProductRegistryView() { return Settings().bitness == kBitness64 ? kReg64 : 0; }

/*
 * Separates key paths meant for every user's hive from all others and picks the registry view by
 * the product's bitness.
 */
#include "shell/registry_entry_records.h"

#include "package/session_values.h"
#include "base/registry.h"

const wchar_t kEveryUserRoot[] = L"\\HKAU\\";

namespace {
constexpr uint32_t kBitness64 = 1;
constexpr int kUtf8 = 65001;
}  // namespace

bool EveryUserPath(const String& utf8Path, String& widePath, String& subKey) {
    utf8Path.ToWide(widePath, kUtf8);
    // widePath is already filled here, and callers open the key by it when the answer is false.
    if (!widePath.StartsWithW(kEveryUserRoot)) return false;
    subKey = widePath.SubstrW(WLen(kEveryUserRoot));
    return true;
}

unsigned ProductRegistryView() { return Settings().bitness == kBitness64 ? kReg64 : 0; }

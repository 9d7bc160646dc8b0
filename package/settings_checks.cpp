#include "package/settings_checks.h"

#include <ctime>

#include "base/date_reader.h"
#include "package/text_records.h"

namespace pkg {

namespace {

constexpr uint32_t kFirstDateKind = 1;
constexpr uint32_t kLastDateKind = 3;

}  // namespace

bool HasDateCondition(const FileDeletion& record) {
    return record.dateCondition >= kFirstDateKind && record.dateCondition <= kLastDateKind;
}

bool DeletionDateReadable(const FileDeletion& record, int currentYear) {
    DateTime value;
    return !HasDateCondition(record) || ParseDateTime(record.date.CStr(), currentYear, &value);
}

int CurrentLocalYear() {
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    return local ? local->tm_year + 1900 : 2000;
}

bool FirewallTextReadable(const String& text) {
    Vector<String> lines;
    text.Split(lines, "", kSplitAtLineBreak);
    for (int i = 0; i < lines.Count(); ++i) {
        FirewallEntry entry;
        if (!ParseFirewallEntry(lines[i], entry)) return false;
    }
    return true;
}

}  // namespace pkg

/*
 * Checks how EditSearchPath adds a folder to a semicolon-separated list or removes it, from a
 * table of lists before and after. The edit is made in place and the return value tells whether
 * anything changed. Entries are compared whole and without regard to case.
 */
#include "system/search_path.h"

#include <gtest/gtest.h>

#include "tests/unit/records/records_test_support.h"

namespace {

struct SearchPathCase {
    const wchar_t* path;
    bool remove;
    const wchar_t* expected;  // null: unchanged
};

TEST(SystemSearchPath, AddsOnceAndRemovesOnlyWholeEntries) {
    const wchar_t* dir = L"C:\\Program Files\\Demo";
    // A list that already ends in ";" gets no second one. Removing an entry takes one separator
    // with it, and removing the sole entry leaves an empty text.
    const SearchPathCase cases[] = {
        {L"C:\\Windows", false, L"C:\\Windows;C:\\Program Files\\Demo"},
        {L"C:\\Windows;", false, L"C:\\Windows;C:\\Program Files\\Demo"},
        {L"C:\\Windows;c:\\program files\\demo", false, nullptr},   // already last
        {L"c:\\PROGRAM FILES\\demo;C:\\Windows", false, nullptr},   // already first
        {L"C:\\Program Files\\Demo", false, nullptr},               // alone, no ";"
        {L"", false, nullptr},                                      // empty: left alone
        {L"C:\\Windows;C:\\Program Files\\Demo;D:\\Tools", true, L"C:\\Windows;D:\\Tools"},
        {L"C:\\Windows;C:\\Program Files\\Demo", true, L"C:\\Windows"},
        {L"C:\\Program Files\\Demo", true, L""},
        {L"C:\\Windows", true, nullptr},
        // Another folder that merely ends with the same text stays.
        {L"D:\\Old\\C:\\Program Files\\Demo;C:\\Windows", true, nullptr},
        {L"C:\\Windows;X:C:\\Program Files\\Demo", true, nullptr},
        {L"C:\\Program Files\\Demo\\bin;C:\\Windows", false, L"C:\\Program Files\\Demo\\bin;C:\\Windows;C:\\Program Files\\Demo"},
    };
    for (const SearchPathCase& c : cases) {
        String path(c.path);
        bool changed = EditSearchPath(path, String(dir), c.remove);
        std::string label = NarrowForTest(String(c.path)) + (c.remove ? " remove" : " add");
        // A null expected text also means that the call must report no change, and the path is
        // then compared with its own input.
        EXPECT_EQ(c.expected != nullptr, changed) << label;
        EXPECT_STREQ(NarrowForTest(String(c.expected ? c.expected : c.path)).c_str(), NarrowForTest(path).c_str())
            << label;
    }
}

}  // namespace

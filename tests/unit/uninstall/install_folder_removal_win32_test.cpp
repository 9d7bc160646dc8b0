/*
 * Checks the rule that decides whether an install folder may be deleted as a whole. The first test
 * uses a fixed list of special folders, so its results do not depend on the machine; the second
 * uses the list that the running system gives.
 */
#include "uninstall/install_folder_removal.h"

#include <gtest/gtest.h>

namespace {

// One entry ends in a backslash, so the comparison has to cope with that on the list's side as
// well.
Vector<String> Specials() {
    Vector<String> folders;
    folders.Add(String(L"C:\\users\\Tom\\Desktop"));
    folders.Add(String(L"C:\\users\\Tom\\Documents\\"));
    folders.Add(String(L"C:\\users\\Tom"));
    folders.Add(String(L"C:\\ProgramData"));
    return folders;
}

TEST(InstallFolderRemoval, KeepsSpecialFoldersWhatHoldsThemAndRoots) {
    // Refused are a special folder, a parent of one, and the root of a drive or share. A folder
    // below a special one may go.
    struct Case {
        const wchar_t* folder;
        bool mayRemove;
    } cases[] = {
        {L"C:\\Program Files\\Keelhold Demo", true},
        {L"C:\\users\\Tom\\Documents\\My App", true},  // inside a special folder: its own
        {L"C:\\users\\Tom\\Desktop", false},
        {L"c:\\USERS\\tom\\documents", false},         // case and trailing backslash ignored
        {L"C:\\users\\Tom\\Documents\\", false},
        {L"C:\\users", false},                         // holds the profile
        {L"C:\\users\\Tom", false},
        {L"C:\\", false},
        {L"D:\\", false},
        {L"D:", false},
        {L"\\\\server\\share", false},
        {L"\\\\server\\share\\App", true},
        {L"C:\\users\\Tommy", true},                   // a name that only starts alike
        {L"", false},
    };
    Vector<String> specials = Specials();
    for (const Case& c : cases) EXPECT_EQ(MayRemoveWholeFolder(String(c.folder), specials), c.mayRemove) << (const char*)String(c.folder).CStr();
}

TEST(InstallFolderRemoval, KnowsThisSystemsFolders) {
    Vector<String> specials = KeptSpecialFolders();
    int found = 0;
    // Entries can be empty, so only the filled ones count.
    for (int i = 0; i < specials.Count(); ++i) found += specials[i].IsEmpty() ? 0 : 1;
    EXPECT_GE(found, 15);
    for (int i = 0; i < specials.Count(); ++i) {
        if (!specials[i].IsEmpty()) {
            EXPECT_FALSE(MayRemoveWholeFolder(specials[i], specials));
        }
    }
}

}  // namespace

/*
 * Makes a chain of new folders inside a folder that already exists, then checks which of them
 * count as created by this run and which removal records follow from that. The answers and the
 * records rest on state shared by the whole process, so the list is reset before each recording,
 * and once more at the end for later tests.
 */
#include <gtest/gtest.h>

#include "base/path.h"
#include "records/created_folders.h"
#include "records/removal_list.h"
#include "tests/unit/base/scratch_folder_win32.h"

namespace {

String Narrow(const String& wide) { return path::WideToNarrow(wide); }

// A user's folder that the product makes a chain inside: only the new
// folders are its, nearest first, and never the folder named as the stop.
TEST(CreatedFolders, OnlyTheFoldersARunMadeAreRecorded) {
    ScratchFolder scratch;
    scratch.Write(L"users\\keep.txt", "mine");
    String users = Narrow(scratch.Path(L"users"));
    String deep = Narrow(scratch.Path(L"users\\Vendor\\App\\bin"));
    struct Case {
        const char* folder;  // below the scratch folder
        bool created;
    } cases[] = {{"", false}, {"users", false}, {"users\\Vendor", true}, {"users\\Vendor\\App", true},
                 {"users\\vendor\\app\\BIN\\", true}};

    ResetRemovalList(40);
    ASSERT_TRUE(CreateFolderNoting(deep));
    EXPECT_TRUE(CreateFolderNoting(deep)) << "an existing folder is no failure";
    // The last row differs from the created path in letter case and by a trailing backslash, and
    // must still match.
    for (const Case& c : cases) {
        String folder = Narrow(scratch.Path());
        if (*c.folder) folder = path::Join(folder, String(c.folder));
        EXPECT_EQ(CreatedThisRun(folder), c.created) << c.folder;
    }

    RecordCreatedChain(deep, String());
    std::string expected = std::string(deep.CStr()) + "\r\n";
    // The ~ marks a folder record.
    expected = "~" + expected;
    String app = Narrow(scratch.Path(L"users\\Vendor\\App")), vendor = Narrow(scratch.Path(L"users\\Vendor"));
    expected += "~" + std::string(app.CStr()) + "\r\n~" + std::string(vendor.CStr()) + "\r\n";
    EXPECT_EQ(std::string(RemovalListText().CStr()), expected);

    ResetRemovalList(40);
    // No folder is made again here: resetting the list does not forget which folders the run
    // created.
    RecordCreatedChain(deep, vendor);
    EXPECT_EQ(std::string(RemovalListText().CStr()), "~" + std::string(deep.CStr()) + "\r\n~" +
                                                          std::string(app.CStr()) + "\r\n");
    ResetRemovalList(40);
    // users existed beforehand, so the chain ends at once with no record.
    RecordCreatedChain(users, String());
    EXPECT_EQ(std::string(RemovalListText().CStr()), "");
    ResetRemovalList(40);
}

}  // namespace

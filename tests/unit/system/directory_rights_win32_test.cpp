#include "system/directory_rights.h"

#include <gtest/gtest.h>

#include "base/error_text.h"
#include "tests/unit/base/scratch_folder_win32.h"
#include "tests/unit/records/records_test_support.h"
#include "tests/unit/system/access_list_support.h"

namespace {

TEST(DirectoryRights, AMissingFolderIsError3) {
    EXPECT_EQ(3u, GrantUsersModifyRights(String(L"C:\\no such folder\\kh-rights")));
}

TEST(DirectoryRights, UsersMayModifyButNotChangeRightsOrOwner) {
    ScratchFolder scratch;
    String folder = scratch.Path();
    ASSERT_EQ(0u, GrantUsersModifyRights(folder)) << NarrowForTest(ErrorText(GetLastError()));
    SKIP_WITHOUT_FILE_ACCESS_LISTS(folder);
    std::string acl = NarrowForTest(AccessListText(folder));
    // Built-in Users: modify, inherited by sub-folders and files; nothing
    // that would let them change the list or take the folder.
    EXPECT_NE(std::string::npos, acl.find("(A;OICI;0x1301bf;;;BU)")) << acl;
    EXPECT_EQ(std::string::npos, acl.find(";;;WD)")) << "no entry for Everyone: " << acl;
    // A file made inside afterwards gets the entry by inheritance.
    std::string inherited = NarrowForTest(InheritedAccessList(folder));
    EXPECT_NE(std::string::npos, inherited.find(";ID;0x1301bf;;;BU)")) << inherited;
}

}  // namespace

/*
 * Records paths of several kinds and compares the whole removal list text with what is expected.
 * The list is shared by the process, so the fixture resets it before each test.
 */
#include <gtest/gtest.h>

#include "records/removal_list.h"

namespace {

class RemovalListTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetRemovalList(40); }
};

TEST_F(RemovalListTest, PrefixesByKindInRecordingOrder) {
    RecordInstalledPath("C:\\App\\a.txt", RemovalKind::kFile);
    RecordInstalledPath("C:\\App\\Sub", RemovalKind::kFolder);
    RecordInstalledPath("HKLM\\Software\\App\\Dir", RemovalKind::kRegistryValue);
    // Files stand bare, folders get "~" and registry values "!", one line each.
    EXPECT_STREQ(RemovalListText().CStr(), "C:\\App\\a.txt\r\n~C:\\App\\Sub\r\n!HKLM\\Software\\App\\Dir\r\n");
}

TEST_F(RemovalListTest, FoldersOnceIgnoringCaseFilesEveryTime) {
    RecordInstalledPath("C:\\App\\Sub", RemovalKind::kFolder);
    RecordInstalledPath("c:\\app\\SUB", RemovalKind::kFolder);
    RecordInstalledPath("C:\\App\\x", RemovalKind::kFile);
    RecordInstalledPath("C:\\App\\x", RemovalKind::kFile);
    // The second folder differs in case alone and is dropped; the first spelling stays.
    EXPECT_STREQ(RemovalListText().CStr(), "~C:\\App\\Sub\r\nC:\\App\\x\r\nC:\\App\\x\r\n");
}

TEST_F(RemovalListTest, DriveRootsAreNeverRecorded) {
    RecordInstalledPath("C:\\", RemovalKind::kFolder);
    RecordInstalledPath("D:", RemovalKind::kFile);
    RecordInstalledPath("C:\\a", RemovalKind::kFile);
    // Roots are refused with or without the backslash and for either kind, while a path one level
    // below is kept.
    EXPECT_STREQ(RemovalListText().CStr(), "C:\\a\r\n");
}

TEST_F(RemovalListTest, ResetForgetsFolders) {
    RecordInstalledPath("C:\\App", RemovalKind::kFolder);
    ResetRemovalList(40);
    // Had the reset kept the known folders, this would pass for a duplicate and the text would be
    // empty.
    RecordInstalledPath("C:\\App", RemovalKind::kFolder);
    EXPECT_STREQ(RemovalListText().CStr(), "~C:\\App\r\n");
}

}  // namespace

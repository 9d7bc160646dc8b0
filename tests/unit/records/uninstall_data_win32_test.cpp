/*
 * Takes the uninstall data file through a round trip in a scratch folder: recorded paths, texts
 * and associations are written, the settings in memory are emptied, and the file is read back and
 * then written again in uninstall mode. Nothing is passed between the steps as arguments. Writing
 * and reading both work on the shared session and the shared records, so the order of the steps
 * decides what each one sees. The fixture fills that state before a test and clears the records
 * after it.
 */
#include "records/uninstall_data.h"

#include <gtest/gtest.h>

#include "base/file_error.h"
#include "base/path.h"
#include "records/removal_list.h"
#include "package/session.h"
#include "tests/unit/records/records_test_support.h"
#include "records/install_log.h"

namespace {

class UninstallDataFile : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallSession& s = Session();
        wasUninstallMode_ = s.uninstallMode;
        s.UninstallDirW = scratch_.Path();
        s.UninstallDirA = Narrow(s.UninstallDirW);
        pkg::PackageSettings& settings = s.installer.settings;
        settings.strings.Reset(1, 102);
        // The first number is the key of the text in the file: text 10 comes back under a "~10"
        // line and text 58 under "~58".
        settings.strings.SetText(58, 0, Wide("Could not delete"));
        settings.strings.SetText(10, 0, Wide("Failed:\r\n%s"));
        settings.languageIndex = 0;
        settings.caption = Wide("Header");
        settings.deletions.Clear();
        // Two entries that differ in their flags. Only the 0x8 one is expected after reading back;
        // the 0x4 one must not come back.
        pkg::FileDeletion& later = settings.deletions.AddNew();
        later.pattern = "*.tmp";
        later.flags = 0x8;
        pkg::FileDeletion& now = settings.deletions.AddNew();
        now.pattern = "*.bak";
        now.flags = 0x4;
        UninstallDataRecords() = UninstallDataContent();
        ResetRemovalList(40);
    }
    // The mode flag, the records and the removal list outlive the test object, so a later test
    // would otherwise inherit them.
    void TearDown() override {
        Session().uninstallMode = wasUninstallMode_;
        UninstallDataRecords() = UninstallDataContent();
        ResetRemovalList(40);
    }
    String Bytes() { return ReadFileBytes(path::NarrowToWide(UninstallDataPath())); }

    SessionScope session_;
    ScratchFolder scratch_;
    bool wasUninstallMode_ = false;
};

TEST_F(UninstallDataFile, InstallationWritesWhatTheUninstallerReadsBackAndRewrites) {
    RecordInstalledPath(String("C:\\App\\a.txt"), RemovalKind::kFile);
    RecordInstalledPath(String("C:\\App\\sub"), RemovalKind::kFolder);
    AssociationRecord& association = UninstallDataRecords().associations.AddNew();
    association.extension = ".kh";
    association.progId = "KhFile";
    association.verb = "open";
    ASSERT_TRUE(WriteUninstallData());
    String written = Bytes();
    // Files stand as plain paths and folders get a "~" prefix. Two blank lines follow the last
    // path, then the texts begin.
    EXPECT_TRUE(written.StartsWith("C:\\App\\a.txt\r\n~C:\\App\\sub\r\n\r\n\r\n[Strings]\r\n~10\r\nFailed:\r\n%s\r\n"));
    EXPECT_TRUE(written.Contains("\r\n[Associations]\r\n.kh~!~KhFile~!~open~!~\r\n"));
    EXPECT_TRUE(written.Contains("~999\r\nHeader\r\n"));

    // The uninstaller starts from nothing but the file.
    InstallSession& s = Session();
    s.uninstallMode = true;
    // Emptied so that what the checks below find can only have come from the file.
    s.installer.settings.strings.Reset(0, 0);
    s.installer.settings.caption.Clear();
    s.installer.settings.deletions.Clear();
    ASSERT_EQ(ReadUninstallData(UninstallDataPath()), 0);
    EXPECT_TRUE(s.installer.settings.strings.Get(58, 0).EqualsW(Wide("Could not delete").WStr()));
    EXPECT_TRUE(s.installer.settings.caption.EqualsW(Wide("Header").WStr()));
    ASSERT_EQ(s.installer.settings.deletions.Count(), 1);
    EXPECT_EQ(s.installer.settings.deletions[0].pattern, "*.tmp");
    // The blank lines before [Strings] are empty entries, which the removal skips.
    const Vector<String>& removals = UninstallDataRecords().removals;
    // Stops the test here if the list is too short, because the next two lines index into it.
    ASSERT_GE(removals.Count(), 2);
    EXPECT_EQ(removals[0], "C:\\App\\a.txt");
    EXPECT_EQ(removals[1], "~C:\\App\\sub");
    for (int i = 2; i < removals.Count(); ++i) EXPECT_TRUE(removals[i].IsEmpty());
    EXPECT_EQ(UninstallDataRecords().associations.Count(), 1);

    // Rewritten after a failed removal: only what is left, no undone sections.
    ResetRemovalList(40);
    // Only the file is recorded again after the reset, so the "~C:\App\sub" line must be gone from
    // the new file.
    RecordInstalledPath(String("C:\\App\\a.txt"), RemovalKind::kFile);
    ASSERT_TRUE(WriteUninstallData());
    String rewritten = Bytes();
    EXPECT_TRUE(rewritten.StartsWith("C:\\App\\a.txt\r\n\r\n\r\n[Strings]\r\n~10\r\nFailed:\r\n%s\r\n"));
    EXPECT_TRUE(rewritten.Contains("~58\r\nCould not delete\r\n"));
    EXPECT_TRUE(rewritten.Contains("~999\r\nHeader\r\n"));
    EXPECT_FALSE(rewritten.Contains("[Associations]"));
    // The pattern comes first and its flags, 0x8, come last as "8".
    EXPECT_TRUE(rewritten.Contains("\r\n\r\n[ConditionalDelete]\r\n*.tmp,0,,8\r\n"));
}

TEST_F(UninstallDataFile, MissingFileGivesItsErrorCode) {
    EXPECT_EQ(ReadUninstallData(UninstallDataPath()), kFileNotFound);
}

}  // namespace

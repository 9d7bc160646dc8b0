/*
 * Writes, reads and merges Uninstall.DAT as a real file in a scratch folder. The tests put records
 * into the session, UninstallDataRecords and the removal list, which outlive a single test, then
 * call WriteUninstallData and look at the raw bytes or read the file back. ReadUninstallData fills
 * the session settings and the shared records, while LoadUninstallDataFile fills a content object
 * passed to it. The session's uninstallMode and previousDirExists choose between a rewrite by the
 * uninstaller, an installation over an earlier one and a first installation.
 */
#include "records/uninstall_data.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/file_error.h"
#include "base/path.h"
#include "records/removal_list.h"
#include "package/session.h"
#include "tests/unit/records/records_test_support.h"
#include "records/install_log.h"

namespace {

const char kCreatedHeader[] = "\r\n\r\n[Created]\r\n";

std::string Str(const String& s) { return std::string(s.CStr(), s.Len()); }

// Gives each test an empty folder and known shared state, and clears that state again afterwards.
// Members are destroyed in reverse order, so the scratch folder goes first and session_ puts the
// session values back after it.
class UninstallDataFile : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallSession& s = Session();
        wasUninstallMode_ = s.uninstallMode;
        // The folder is set in both its wide and its ANSI form, and the two must name the same
        // place. UninstallDataPath gives narrow text, which Bytes widens again for the file
        // helper.
        s.UninstallDirW = scratch_.Path();
        s.UninstallDirA = Narrow(s.UninstallDirW);
        pkg::PackageSettings& settings = s.installer.settings;
        settings.strings.Reset(1, 102);
        settings.strings.SetText(58, 0, Wide("Could not delete"));
        // The line break in this text is there to show up in escaped form in the written file.
        settings.strings.SetText(10, 0, Wide("Failed:\r\n%s"));
        settings.languageIndex = 0;
        settings.caption = Wide("Header");
        settings.deletions.Clear();
        // Two rules that differ in their flag: the one with 0x8 is meant for the file, the one
        // with 0x4 is not, so a single rule is expected after reading.
        pkg::FileDeletion& later = settings.deletions.AddNew();
        later.pattern = "*.tmp";
        later.flags = 0x8;
        pkg::FileDeletion& now = settings.deletions.AddNew();
        now.pattern = "*.bak";
        now.flags = 0x4;
        // Records left behind by an earlier test would otherwise be written into this test's file.
        UninstallDataRecords() = UninstallDataContent();
        ResetRemovalList(40);
    }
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
    // The break in text 10 is stored as the four characters \r\n, which keeps the text on one
    // line. The folder is told from the file by its ~.
    EXPECT_TRUE(written.StartsWith(
        "C:\\App\\a.txt\r\n~C:\\App\\sub\r\n\r\n\r\n[Strings]\r\n~escaped\r\n~10\r\n=Failed:\\r\\n%s\r\n"));
    // The icon is empty but its separator is still written. No fifth field follows, because
    // createdKnown was not set.
    EXPECT_TRUE(written.Contains("\r\n[Associations]\r\n.kh~!~KhFile~!~open~!~\r\n"));
    EXPECT_TRUE(written.Contains("~999\r\n=Header\r\n"));

    // The uninstaller starts from nothing but the file.
    InstallSession& s = Session();
    s.uninstallMode = true;
    // With strings, caption and deletions emptied, the values checked after the read can have come
    // only from the file.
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
    ASSERT_GE(removals.Count(), 2);
    EXPECT_EQ(removals[0], "C:\\App\\a.txt");
    EXPECT_EQ(removals[1], "~C:\\App\\sub");
    for (int i = 2; i < removals.Count(); ++i) EXPECT_TRUE(removals[i].IsEmpty());
    // A count of 1 also shows that reading did not add a second copy beside the association
    // recorded before the write.
    EXPECT_EQ(UninstallDataRecords().associations.Count(), 1);

    // Rewritten after a failed removal: only what is left, no undone sections.
    ResetRemovalList(40);
    // In uninstall mode the removal list says what is still left. The folder C:\App\sub is not
    // recorded again, so it disappears from the rewritten file, although the read had put it into
    // the records.
    RecordInstalledPath(String("C:\\App\\a.txt"), RemovalKind::kFile);
    ASSERT_TRUE(WriteUninstallData());
    String rewritten = Bytes();
    EXPECT_TRUE(rewritten.StartsWith("C:\\App\\a.txt\r\n\r\n\r\n[Strings]\r\n~escaped\r\n~10\r\n=Failed:\\r\\n%s\r\n"));
    EXPECT_TRUE(rewritten.Contains("~58\r\n=Could not delete\r\n"));
    EXPECT_TRUE(rewritten.Contains("~999\r\n=Header\r\n"));
    EXPECT_FALSE(rewritten.Contains("[Associations]"));
    // The fields are the pattern, a date condition of 0, an empty date and the flags. The rule is
    // still needed by the next attempt, so it survives the rewrite, unlike the association.
    EXPECT_TRUE(rewritten.Contains("\r\n\r\n[ConditionalDelete]\r\n*.tmp,0,,8\r\n"));
}

// Installed over an earlier installation of the product: what the earlier
// one made and this run did not make again is still removed, each once.
TEST_F(UninstallDataFile, AnInstallationOverAnEarlierOneKeepsItsRecords) {
    UninstallDataContent earlier;
    earlier.removals.Add(String("C:\\App\\kept.txt"));
    earlier.removals.Add(String("C:\\App\\old.txt"));
    earlier.removals.Add(String("~C:\\App\\old"));
    earlier.removals.Add(String("~C:\\App"));
    AssociationRecord& gone = earlier.associations.AddNew();
    gone.extension = ".old";
    gone.progId = "Old.Doc";
    gone.verb = "open";
    gone.createdKnown = true;
    gone.created = "ec";
    earlier.firewall.Add(String("47001;Port;3;0"));
    earlier.inf.Add(String("C:\\windows\\inf\\oem1.inf"));
    earlier.msi.Add(String("\"C:\\App\\old.msi\",2"));
    earlier.registry.Add(String("\\HKLM\\SOFTWARE\\Cpls\\Old"));
    // Two lines, of which the second is named again by this run in other letter case and the first
    // is not.
    earlier.registry2Text = "\\HKLM\\Software\\Old,v,,,,1\r\n\\HKLM\\Software\\Kept\r\n";
    String file = FormatUninstallData(earlier);
    WriteFileBytes(path::NarrowToWide(UninstallDataPath()), file.CStr(), file.Len());

    InstallSession& s = Session();
    bool wasPrevious = s.previousDirExists;
    s.previousDirExists = true;
    s.installer.settings.registry2Text = "\\HKLM\\Software\\kept";  // no line end of its own
    // The same file as the earlier kept.txt with other letter case: the two must count as one
    // record.
    RecordInstalledPath(String("c:\\app\\KEPT.txt"), RemovalKind::kFile);
    UninstallDataRecords().firewall.Add(String("47001;Port;3;0"));
    ASSERT_TRUE(WriteUninstallData());
    s.previousDirExists = wasPrevious;
    s.installer.settings.registry2Text.Clear();

    UninstallDataContent merged;
    ASSERT_EQ(LoadUninstallDataFile(UninstallDataPath(), merged), 0);
    Vector<String> removals;
    // The blank lines before [Strings] read back as empty removals; without them the positions
    // below count real records only.
    for (int i = 0; i < merged.removals.Count(); ++i)
        if (!merged.removals[i].IsEmpty()) removals.Add(merged.removals[i]);
    // One record from this run and three of the four earlier ones. This run's spelling wins and
    // comes first; the others follow in their earlier order, the file old.txt before the folder
    // old and that before C:\App.
    ASSERT_EQ(removals.Count(), 4);
    EXPECT_EQ(removals[0], "c:\\app\\KEPT.txt");
    EXPECT_EQ(removals[1], "C:\\App\\old.txt");
    EXPECT_EQ(removals[2], "~C:\\App\\old");
    EXPECT_EQ(removals[3], "~C:\\App");
    ASSERT_EQ(merged.associations.Count(), 1);
    EXPECT_EQ(merged.associations[0].created, "ec");
    // Both installations name the same firewall entry, and it is kept once. The inf, msi and
    // registry entries come from the earlier file alone.
    EXPECT_EQ(merged.firewall.Count(), 1);
    EXPECT_EQ(merged.inf.Count(), 1);
    EXPECT_EQ(merged.msi.Count(), 1);
    EXPECT_EQ(merged.registry.Count(), 1);
    // This run's text had no line end, so one must be added before the earlier line is appended,
    // or the two would run together. The earlier Kept line differs only in letter case and is not
    // repeated.
    EXPECT_EQ(merged.registry2Text, "\\HKLM\\Software\\kept\r\n\\HKLM\\Software\\Old,v,,,,1\r\n");
}

// An earlier version with another uninstall subfolder: its file is found
// where its key says, and goes with the rest.
TEST_F(UninstallDataFile, TheEarlierFileIsFoundInItsOwnSubfolder) {
    UninstallDataContent earlier;
    earlier.removals.Add(String("C:\\App\\old.txt"));
    String file = FormatUninstallData(earlier);
    String folderW = path::JoinW(scratch_.Path(), Wide("old setup"));
    ASSERT_TRUE(CreateDirectoryW((const wchar_t*)folderW.WStr(), nullptr));
    String earlierW = path::JoinW(folderW, Wide("Uninstall.DAT"));
    WriteFileBytes(earlierW, file.CStr(), file.Len());

    InstallSession& s = Session();
    s.previousDirExists = true;
    // The scratch folder itself holds no Uninstall.DAT yet, so the earlier records can reach the
    // new file only through this path.
    s.previousUninstallDataW = earlierW;
    ASSERT_TRUE(WriteUninstallData());
    s.previousUninstallDataW.Clear();
    s.previousDirExists = false;
    EXPECT_TRUE(Bytes().StartsWith("C:\\App\\old.txt\r\n"));
    // The session holds the path wide but the removal list is narrow, so the entry is looked for
    // in its ANSI form. With the line end added, a longer path that merely starts the same does
    // not match.
    String entry = path::WideToNarrow(earlierW);
    entry.Append("\r\n");
    EXPECT_TRUE(Bytes().Contains(entry.CStr()));
}

// Without an earlier installation of the product a file found in the folder
// is another's: nothing of it is taken over.
TEST_F(UninstallDataFile, AFileWithoutAnEarlierInstallationIsNotTakenOver) {
    UninstallDataContent stranger;
    stranger.removals.Add(String("C:\\Other\\theirs.txt"));
    String file = FormatUninstallData(stranger);
    WriteFileBytes(path::NarrowToWide(UninstallDataPath()), file.CStr(), file.Len());
    // The other file lies at the very path that is written next. This flag decides whether its
    // records are merged or simply replaced.
    Session().previousDirExists = false;
    RecordInstalledPath(String("C:\\App\\a.txt"), RemovalKind::kFile);
    ASSERT_TRUE(WriteUninstallData());
    EXPECT_FALSE(Bytes().Contains("theirs.txt"));
}

TEST_F(UninstallDataFile, MissingFileGivesItsErrorCode) {
    // The scratch folder is new and nothing was written, so the read must return the error code
    // itself; success is 0.
    EXPECT_EQ(ReadUninstallData(UninstallDataPath()), kFileNotFound);
}

// An installation always writes the mark; the uninstaller's rewrite after a
// failed removal keeps it and the keys, so that a second run removes no more
// and no less than the first would have.
TEST_F(UninstallDataFile, AnInstallationWritesItAndARewriteKeepsIt) {
    UninstallDataRecords().createdKeys.Add(String("\\HKLM\\Software\\KH Maker"));
    // The test does not set createdRecorded; the section has to come from the write itself,
    // because this is an installation.
    ASSERT_TRUE(WriteUninstallData());
    std::string installed = Str(Bytes());
    EXPECT_NE(installed.find(std::string(kCreatedHeader) + "\\HKLM\\Software\\KH Maker\r\n"), std::string::npos);

    Session().uninstallMode = true;
    ASSERT_EQ(ReadUninstallData(UninstallDataPath()), 0);
    EXPECT_TRUE(UninstallDataRecords().createdRecorded);
    // Only the removal list is emptied. The records just read stay, and the rewrite takes the mark
    // and the key from them.
    ResetRemovalList(40);
    ASSERT_TRUE(WriteUninstallData());
    EXPECT_NE(Str(Bytes()).find(std::string(kCreatedHeader) + "\\HKLM\\Software\\KH Maker\r\n"), std::string::npos);

    // A file of an older installation stays one when rewritten.
    UninstallDataRecords() = UninstallDataContent();
    // uninstallMode is still on and the fresh records do not carry the mark, so the rewrite must
    // not add the section on its own.
    ASSERT_TRUE(WriteUninstallData());
    EXPECT_EQ(Str(Bytes()).find(kCreatedHeader), std::string::npos);
}

// Installed over an earlier installation: the keys that one created are
// found there by this run, and are still the product's.
TEST_F(UninstallDataFile, AReinstallKeepsTheKeysTheEarlierOneCreated) {
    UninstallDataContent earlier;
    earlier.createdRecorded = true;
    earlier.createdKeys.Add(String("\\HKLM\\Software\\KH Maker"));
    earlier.createdKeys.Add(String("\\HKCU\\Software\\KH Old"));
    String file = FormatUninstallData(earlier);
    WriteFileBytes(path::NarrowToWide(UninstallDataPath()), file.CStr(), file.Len());

    InstallSession& s = Session();
    bool wasPrevious = s.previousDirExists;
    s.previousDirExists = true;
    // This is the earlier KH Maker key in lower case, and KH New is known to this run only.
    UninstallDataRecords().createdKeys.Add(String("\\hklm\\software\\kh maker"));
    UninstallDataRecords().createdKeys.Add(String("\\HKLM\\Software\\KH New"));
    bool written = WriteUninstallData();
    // Put back before the check, because a failed ASSERT leaves the test at once and the flag
    // would stay set.
    s.previousDirExists = wasPrevious;
    ASSERT_TRUE(written);

    UninstallDataContent merged;
    ASSERT_EQ(LoadUninstallDataFile(UninstallDataPath(), merged), 0);
    EXPECT_TRUE(merged.createdRecorded);
    // Two keys from each side make three, since KH Maker is on both. This run's keys come first in
    // their own spelling, then KH Old, which only the earlier file knew.
    ASSERT_EQ(merged.createdKeys.Count(), 3);
    EXPECT_EQ(Str(merged.createdKeys[0]), "\\hklm\\software\\kh maker");
    EXPECT_EQ(Str(merged.createdKeys[1]), "\\HKLM\\Software\\KH New");
    EXPECT_EQ(Str(merged.createdKeys[2]), "\\HKCU\\Software\\KH Old");
}

}  // namespace

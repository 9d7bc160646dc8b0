#include "actions/deletion.h"

#include <windows.h>

#include <stdio.h>

#include <gtest/gtest.h>

#include "tests/unit/records/records_test_support.h"
#include "records/install_log.h"

namespace {

// Every file of the table is last written at 2024-03-07 15:04:09 UTC.
void SetWriteTimeUtc(const String& path, int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME st = {};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wHour = WORD(hour);
    st.wMinute = WORD(minute);
    st.wSecond = WORD(second);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    // The right to write attributes is enough for SetFileTime, so the file is not opened for
    // writing data.
    HANDLE file = CreateFileW((LPCWSTR)path.WStr(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(file, &ft, &ft, &ft);
    CloseHandle(file);
}

// One file with one condition. The table shows the kinds: 1 is the same time, 2 on or after, 3 on
// or before; 4 is exactly this size, 5 at least, 6 at most. Kind 0 and the unknown kind 9 delete
// without a condition.
struct DeletionCase {
    const wchar_t* name;
    int size;
    int kind;
    // A date for kinds 1 to 3, a decimal number of bytes for kinds 4 to 6, and empty for the rest.
    const char* value;
    bool deleted;
};

// A value without a time compares whole days. With a time, the seconds count: 15:05 is later than
// 15:04:09, so "on or before" deletes, while 3:04 PM means 15:04:00 and keeps the file. An offset
// is converted first, so 16:04:09 +0100 equals 15:04:09 UTC.
const DeletionCase kCases[] = {
    {L"always.txt", 10, 0, "", true},
    {L"outside-kinds.txt", 10, 9, "", true},
    {L"same-day.txt", 10, 1, "7-Mar-2024", true},
    {L"log-form-exact.txt", 10, 1, "7-Mar-2024 3:04:09p", true},
    {L"log-form-one-second-off.txt", 10, 1, "7-Mar-2024 3:04:10p", false},
    {L"zone-offset.txt", 10, 1, "2024-03-07 16:04:09 +0100", true},
    {L"other-day.txt", 10, 1, "March 8, 2024", false},
    {L"on-or-after-earlier-time.txt", 10, 2, "March 7th, 2024 15:00", true},
    {L"on-or-after-next-day.txt", 10, 2, "3/8/2024", false},
    {L"on-or-before-same-date.txt", 10, 3, "Thu, 7 Mar 2024", true},
    {L"on-or-before-day-before.txt", 10, 3, "3/6/24", false},
    {L"on-or-before-later-time.txt", 10, 3, "2024.03.07 15:05", true},
    {L"on-or-before-earlier-time.txt", 10, 3, "2024.03.07 3:04 PM", false},
    {L"empty-size-zero.txt", 0, 4, "0", true},
    {L"ten-size-zero.txt", 10, 4, "0", false},
    {L"ten-size-ten.txt", 10, 4, "10", true},
    {L"at-least-zero.txt", 10, 5, "0", true},
    {L"at-least-eleven.txt", 10, 5, "11", false},
    {L"at-most-ten.txt", 10, 6, "10", true},
    {L"at-most-nine.txt", 10, 6, "9", false},
};

// Despite their names, dateCondition and date also carry the size conditions and their numbers.
pkg::FileDeletion Record(const String& pattern, int kind, const char* value, uint32_t flags) {
    pkg::FileDeletion record;
    record.pattern = pattern;
    record.dateCondition = uint32_t(kind);
    record.date = value;
    record.flags = flags;
    return record;
}

class DeletionTest : public ::testing::Test {
  protected:
    // The tests compare the whole log text, so lines from an earlier test must not be in it.
    void SetUp() override {
        CloseInstallLog();
        ASSERT_TRUE(OpenInstallLog());
    }
    void TearDown() override { CloseInstallLog(); }
    String MakeFile(const wchar_t* name, int size) {
        String path = scratch_.Path(name);
        String bytes;
        for (int i = 0; i < size; ++i) bytes.AppendChar('x');
        WriteFileBytes(path, bytes.CStr(), bytes.Len());
        // The time is set after the content, because writing the bytes would move it to the
        // present.
        SetWriteTimeUtc(path, 2024, 3, 7, 15, 4, 9);
        return path;
    }
    ScratchFolder scratch_;
};

TEST_F(DeletionTest, EveryKindOfConditionOverRealFiles) {
    Vector<pkg::FileDeletion> records;
    String expectedLog;
    // The expected log grows in table order, so the comparison below also fixes the order in which
    // records are carried out.
    for (const DeletionCase& c : kCases) {
        MakeFile(c.name, c.size);
        String path = NarrowPath(scratch_, c.name);
        records.Add(Record(path, c.kind, c.value, kDeleteDuringInstall));
        if (c.deleted) expectedLog.AppendFormat("Deleted file: %s\r\n", path.CStr());
    }
    // One blank line closes the whole run and not each record.
    expectedLog.Append("\r\n");
    RunConditionalDeletions(records, DeletionMode::kInstall);
    for (const DeletionCase& c : kCases) {
        SCOPED_TRACE(NarrowForTest(String(c.name)));
        // A kept file matters as much as a deleted one: a condition that always held would fail
        // here.
        EXPECT_EQ(!c.deleted, PathExists(scratch_.Path(c.name)));
    }
    EXPECT_EQ(std::string(expectedLog.CStr()), std::string(RunningLogText().CStr()));
    EXPECT_EQ(int(ARRAYSIZE(kCases)), records.Count()) << "installing keeps the list";
}

TEST_F(DeletionTest, WildcardsMatchAndModesPickTheirRecords) {
    MakeFile(L"a.tmp", 1);
    MakeFile(L"b.tmp", 1);
    MakeFile(L"keep.dat", 1);
    MakeFile(L"only-install.txt", 1);
    // The first record applies to both modes, the second to installing only, and the third to
    // uninstalling but matches no file.
    Vector<pkg::FileDeletion> records;
    records.Add(Record(NarrowPath(scratch_, L"*.tmp"), 0, "", kDeleteDuringInstall | kDeleteDuringUninstall));
    records.Add(Record(NarrowPath(scratch_, L"only-install.txt"), 0, "", kDeleteDuringInstall));
    records.Add(Record(NarrowPath(scratch_, L"nothing-*.none"), 0, "", kDeleteDuringUninstall));
    RunConditionalDeletions(records, DeletionMode::kUninstall);
    EXPECT_FALSE(PathExists(scratch_.Path(L"a.tmp")));
    EXPECT_FALSE(PathExists(scratch_.Path(L"b.tmp")));
    EXPECT_TRUE(PathExists(scratch_.Path(L"keep.dat")));
    EXPECT_TRUE(PathExists(scratch_.Path(L"only-install.txt"))) << "flag 0x4 alone is not for uninstalling";
    EXPECT_TRUE(RunningLogText().IsEmpty()) << "uninstalling writes no log lines";
    // Leaving the list takes both the right mode and a deletion. The second record has the wrong
    // mode and the third found nothing, so both stay, in their old order.
    ASSERT_EQ(2, records.Count()) << "the carried-out record leaves the list";
    EXPECT_TRUE(records[0].pattern.EndsWith("only-install.txt"));
    EXPECT_TRUE(records[1].pattern.EndsWith("nothing-*.none"));
}

// A ';' in a folder name is part of the name: the pattern reaches the files
// of that folder only, never same-named files of an ancestor.
TEST_F(DeletionTest, ASemicolonInTheFolderNameStaysInThatFolder) {
    CreateDirectoryW((LPCWSTR)scratch_.Path(L"Apps;Old").WStr(), nullptr);
    CreateDirectoryW((LPCWSTR)scratch_.Path(L"Apps;Old\\Prod").WStr(), nullptr);
    MakeFile(L"Apps;Old\\Prod\\cache.tmp", 1);
    MakeFile(L"cache.tmp", 1);  // the user's, in the ancestor
    Vector<pkg::FileDeletion> records;
    records.Add(Record(NarrowPath(scratch_, L"Apps;Old\\Prod\\*.tmp"), 0, "", kDeleteDuringInstall));
    RunConditionalDeletions(records, DeletionMode::kInstall);
    EXPECT_FALSE(PathExists(scratch_.Path(L"Apps;Old\\Prod\\cache.tmp")));
    EXPECT_TRUE(PathExists(scratch_.Path(L"cache.tmp")));
}

TEST_F(DeletionTest, ARestartDeletionIsRegisteredAndLogged) {
    String path = MakeFile(L"at-restart.txt", 3);
    String narrow = Narrow(path);
    Vector<pkg::FileDeletion> records;
    // The install flag is needed as well: it selects the record for this mode, while the restart
    // flag only changes how the deletion is done.
    records.Add(Record(narrow, 0, "", kDeleteDuringInstall | kDeleteOnlyAtRestart));
    RunConditionalDeletions(records, DeletionMode::kInstall);
    EXPECT_TRUE(PathExists(path)) << "flag 0x1 never deletes now";
    String expected;
    expected.AppendFormat("File \"%s\" will be deleted after rebooting.\r\n\r\n", narrow.CStr());
    EXPECT_EQ(std::string(expected.CStr()), std::string(RunningLogText().CStr()));
    EXPECT_TRUE(PendingOperationsMention(path));
    // This run installs the file again: the pending deletion must go.
    Vector<String> installed;
    // The list of installed files holds full narrow paths in lower case, so the name is lowered
    // before it is added.
    String lower(narrow);
    lower.ToLowerAscii();
    installed.Add(lower);
    CleanPendingOperations(installed, false);
    EXPECT_FALSE(PendingOperationsMention(path));
}

TEST_F(DeletionTest, AFileThatCannotBeDeletedIsLoggedOrScheduled) {
    String held = MakeFile(L"held.txt", 3);
    String heldLater = MakeFile(L"held-later.txt", 3);
    // A share mode of 0 denies deletion to everyone else while the handle is open, so both files
    // resist. Only the second record has the flag that puts the deletion off to a restart.
    HANDLE lock1 = CreateFileW((LPCWSTR)held.WStr(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE lock2 = CreateFileW((LPCWSTR)heldLater.WStr(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock1);
    Vector<pkg::FileDeletion> records;
    records.Add(Record(Narrow(held), 0, "", kDeleteDuringInstall));
    records.Add(Record(Narrow(heldLater), 0, "", kDeleteDuringInstall | kDeleteAtRestartOnFailure));
    RunConditionalDeletions(records, DeletionMode::kInstall);
    CloseHandle(lock1);
    CloseHandle(lock2);
    String log = RunningLogText();
    String failed;
    // Both expected texts stop after the colon. The reason that follows is left out of the
    // comparison.
    failed.AppendFormat("Failed to delete file \"%s\": ", Narrow(held).CStr());
    String scheduled;
    scheduled.AppendFormat("File \"%s\" will be deleted after rebooting: ", Narrow(heldLater).CStr());
    // held.txt comes first in the list, so its message must open the log.
    EXPECT_TRUE(log.StartsWith(failed.CStr())) << log.CStr();
    EXPECT_TRUE(log.Contains(scheduled.CStr())) << log.CStr();
    EXPECT_TRUE(PendingOperationsMention(heldLater));
    // Takes the scheduled deletion off the list again, so that the entry does not outlive the
    // test.
    Vector<String> installed;
    String lower = Narrow(heldLater);
    lower.ToLowerAscii();
    installed.Add(lower);
    CleanPendingOperations(installed, false);
}

// A death test reads the standard error stream of its child process, so the message goes there and
// is flushed before the process ends.
void ShowFatalOnStderr(const char* text) {
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
}

TEST_F(DeletionTest, AnUnreadableDateIsADamagedPackage) {
    MakeFile(L"any.txt", 1);
    Vector<pkg::FileDeletion> records;
    records.Add(Record(NarrowPath(scratch_, L"any.txt"), 2, "the day after tomorrow", kDeleteDuringInstall));
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The block runs in a child process, so the fatal exit does not end the test run, and the
    // display function is replaced only there. The child must exit with code 1 and its error text
    // must contain 65.
    EXPECT_EXIT(
        {
            SetFatalDisplay(ShowFatalOnStderr);
            RunConditionalDeletions(records, DeletionMode::kInstall);
        },
        ::testing::ExitedWithCode(1), "65");
    EXPECT_TRUE(PathExists(scratch_.Path(L"any.txt")));
}

}  // namespace

namespace {

// Such a record cannot come from a package the installer accepts; one in an
// older Uninstall.DAT must not stop every uninstallation for good.
TEST_F(DeletionTest, UninstallingSkipsAnUnreadableDateAndGoesOn) {
    MakeFile(L"dated.txt", 1);
    MakeFile(L"plain.txt", 1);
    Vector<pkg::FileDeletion> records;
    records.Add(Record(NarrowPath(scratch_, L"dated.txt"), 2, "the day after tomorrow", kDeleteDuringUninstall));
    records.Add(Record(NarrowPath(scratch_, L"plain.txt"), 0, "", kDeleteDuringUninstall));
    FailureSummary().Clear();
    RunConditionalDeletions(records, DeletionMode::kUninstall);
    EXPECT_TRUE(PathExists(scratch_.Path(L"dated.txt")));
    EXPECT_FALSE(PathExists(scratch_.Path(L"plain.txt")));
    std::string summary = FailureSummary().CStr();
    FailureSummary().Clear();
    EXPECT_NE(std::string::npos, summary.find("\"the day after tomorrow\" is not a date")) << summary;
    EXPECT_NE(std::string::npos, summary.find("dated.txt")) << summary;
    EXPECT_EQ(0, records.Count()) << "a second run does not meet it again";
}

}  // namespace

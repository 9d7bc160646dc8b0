/*
 * Writes real files through WriteFileContent and reads back content, times, attributes and the
 * failure text. Each test gets its own folder, and SetUp empties the shared FailureSummary so that
 * entries from an earlier test can't be mistaken for new ones. The tests cover a plain write,
 * values left to the system, missing folders, a file held open and a missing drive.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "base/path.h"
#include "files/file_writer.h"
#include "records/install_log.h"

namespace {

// A fresh folder under the user's temporary folder, removed by the test's end.
class FileWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW ends its result with a backslash, so the name follows directly. The process
        // id keeps parallel runs apart, and the counter keeps tests within one run apart.
        folder_.Format("%Sfile_writer_%lu_%d", temp, GetCurrentProcessId(), ++counter_);
        CreateDirectoryA(folder_.CStr(), nullptr);
        FailureSummary().Clear();
    }
    void TearDown() override {
        String command;
        command.Format("cmd /c rd /s /q \"%s\"", folder_.CStr());
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi;
        if (CreateProcessA(nullptr, (char*)command.CStr(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                           nullptr, &si, &pi)) {
            // Waits at most ten seconds for the removal, so a stuck command can't hang the whole
            // run.
            WaitForSingleObject(pi.hProcess, 10000);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }
    String PathOf(const char* name) { return path::Join(folder_, String(name)); }

    String folder_;
    // Static because the test framework makes a new fixture object for each test; a plain member
    // would start at zero every time.
    static int counter_;
};
int FileWriterTest::counter_ = 0;

FileDateTime Stamp(int year, int month, int day, int hour, int minute, int second) {
    FileDateTime stamp;
    stamp.year = year;
    stamp.month = month;
    stamp.day = day;
    stamp.hour = hour;
    stamp.minute = minute;
    stamp.second = second;
    return stamp;
}

SYSTEMTIME WriteTimeUtc(const String& path) {
    // Zeroed first, so a file that can't be read gives the year 1601 and fails the comparison
    // instead of passing on leftover values.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.CStr(), GetFileExInfoStandard, &data);
    SYSTEMTIME st = {};
    FileTimeToSystemTime(&data.ftLastWriteTime, &st);
    return st;
}

TEST_F(FileWriterTest, WritesContentStampsUtcAndMasksAttributes) {
    String path = PathOf("a.txt");
    // Starts as true so that the check below proves the call cleared it.
    bool scheduled = true;
    // 0x10 (directory) and 0x80 (normal) are outside the mask.
    ASSERT_TRUE(WriteFileContent(path, "hello", 5, Stamp(2021, 3, 4, 5, 6, 7), 0x1 | 0x2 | 0x10 | 0x80, false,
                                 &scheduled));
    EXPECT_FALSE(scheduled);
    HANDLE h = CreateFileA(path.CStr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The zeroed buffer is longer than the text, so the five bytes read are terminated for
    // EXPECT_STREQ.
    char buffer[16] = {};
    DWORD read = 0;
    ReadFile(h, buffer, sizeof(buffer), &read, nullptr);
    FILETIME created, written;
    GetFileTime(h, &created, nullptr, &written);
    CloseHandle(h);
    EXPECT_EQ(read, 5u);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(CompareFileTime(&created, &written), 0);
    SYSTEMTIME st = WriteTimeUtc(path);
    EXPECT_EQ(st.wYear, 2021);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 4);
    EXPECT_EQ(st.wHour, 5);
    EXPECT_EQ(st.wMinute, 6);
    EXPECT_EQ(st.wSecond, 7);
    // Wine reports the archive bit on every file, so it is left out here.
    DWORD attributes = GetFileAttributesA(path.CStr());
    // Of the bits asked for, read-only (0x1) and hidden (0x2) must arrive, which makes 0x3.
    EXPECT_EQ(attributes & (0x1127 & ~FILE_ATTRIBUTE_ARCHIVE), 0x3u);
    // Windows by default refuses to delete a read-only file, so the bit is cleared before TearDown
    // removes the folder.
    SetFileAttributesA(path.CStr(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(FailureSummary().IsEmpty());
}

TEST_F(FileWriterTest, IncompleteStampAndNoAttributesLeaveTheSystemsValues) {
    String path = PathOf("b.txt");
    bool scheduled = false;
    // One part of -1, here the hour, makes the whole stamp incomplete, so even the valid year 2021
    // is not applied. The -1 passed for the attributes likewise leaves them alone.
    FileDateTime noTime = Stamp(2021, 3, 4, -1, 0, 0);
    ASSERT_TRUE(WriteFileContent(path, "", 0, noTime, -1, false, &scheduled));
    SYSTEMTIME now;
    GetSystemTime(&now);
    EXPECT_EQ(WriteTimeUtc(path).wYear, now.wYear);
    EXPECT_EQ(GetFileAttributesA(path.CStr()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
}

TEST_F(FileWriterTest, MissingFoldersAreCreatedAfterTheFirstAttempt) {
    String path = PathOf("x\\y\\z.txt");
    bool scheduled = false;
    ASSERT_TRUE(WriteFileContent(path, "deep", 4, Stamp(2020, 1, 1, 0, 0, 0), -1, false, &scheduled));
    EXPECT_NE(GetFileAttributesA(path.CStr()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileWriterTest, FileHeldOpenThatDidNotExistBeforeIsOneFailureEntry) {
    String path = PathOf("held.txt");
    // Share mode 0 refuses every other open while this handle lives, so the write must fail. The
    // handle is closed before the checks so that the folder can be removed even if one fails.
    HANDLE held = CreateFileA(path.CStr(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    bool scheduled = true;
    EXPECT_FALSE(WriteFileContent(path, "new", 3, Stamp(2020, 1, 1, 0, 0, 0), -1, false, &scheduled));
    CloseHandle(held);
    EXPECT_FALSE(scheduled);
    const String& summary = FailureSummary();
    String head;
    // The closing nullptr ends the argument list.
    head.AppendList("\r\n", " ", path.CStr(), "\r\n", nullptr);  // string 31 is empty without a package
    EXPECT_TRUE(summary.StartsWith(head.CStr())) << summary.CStr();
    EXPECT_TRUE(summary.EndsWith("\r\n\r\n")) << summary.CStr();
    EXPECT_EQ(summary.Find("registered for replacement"), -1);
}

TEST_F(FileWriterTest, MissingDriveIsNamed) {
    // A drive letter that no prefix maps.
    String path("B:\\nowhere\\file.txt");
    bool scheduled = false;
    EXPECT_FALSE(WriteFileContent(path, "x", 1, Stamp(2020, 1, 1, 0, 0, 0), -1, false, &scheduled));
    EXPECT_TRUE(FailureSummary().EndsWith("Drive B: is not present.\r\n")) << FailureSummary().CStr();
}

}  // namespace

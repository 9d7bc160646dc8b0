/*
 * Exercises ScheduleReplacement, which stages new content in a temporary file and registers it to
 * replace a destination at the next restart. One test follows the whole path: lock the
 * destination, schedule, inspect the message, staged file and pending entries, then run the
 * restart and look again. Another compares the staged file's access list with what its folder
 * hands down. The last two make staging fail and check the message, one of them also that nothing
 * was left in Temp. The staged path is known to the tests only from the message text.
 */
#include "files/reboot_replacement.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/records/records_test_support.h"
#include "tests/unit/system/access_list_support.h"

namespace {

// Runs Wine's own restart processing (pending renames) in this prefix, or
// skips when we are not under Wine.
bool RunRestartProcessing() {
    // An array rather than a literal, because CreateProcessW may write to its command line buffer.
    wchar_t command[] = L"wineboot.exe -r";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // Waits up to two minutes. The true returned below means that the process was started; whether
    // the renames happened is for the caller to check on the files.
    WaitForSingleObject(pi.hProcess, 120000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

TEST(RebootReplacement, ALockedFileIsReplacedAtTheNextRestart) {
    PendingOperationsGuard guard;
    ScratchFolder scratch;
    String dest = scratch.Path(L"in use.dll");
    WriteFileBytes(dest, "old content", 11);
    // Sharing is limited to reading, so the destination can't be overwritten or renamed while this
    // handle is open, yet its content can still be read further down.
    HANDLE lock = CreateFileW((LPCWSTR)dest.WStr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);

    FileDateTime stamp;
    // The fields have different values, so a mix-up between those checked below would show.
    stamp.year = 2021;
    stamp.month = 6;
    stamp.day = 5;
    stamp.hour = 4;
    stamp.minute = 3;
    stamp.second = 2;
    String message;
    String destNarrow = Narrow(dest);
    ASSERT_TRUE(ScheduleReplacement(destNarrow, "new content!", 12, stamp, message)) << message.CStr();

    String expectedStart;
    expectedStart.AppendFormat("\"%s\" was successfully registered for replacement.\r\nTemporary file is \"",
                               destNarrow.CStr());
    EXPECT_TRUE(message.StartsWith(expectedStart.CStr())) << message.CStr();
    EXPECT_TRUE(message.EndsWith("\"\r\nReboot will be required.\r\n\r\n")) << message.CStr();
    // The staged file lies beside the destination.
    int open = message.Find("Temporary file is \"") + 19;
    int close = message.FindChar('"', open);
    String staged = message.Substr(open, close - open);
    String stagedWide;
    staged.ToWide(stagedWide, 0);
    String stagedLong;
    {
        wchar_t buffer[MAX_PATH];
        // The reported path may contain short 8.3 names, while the scratch path may be long. The
        // expanded form is used for the folder check, and either form is accepted in the pending
        // entries.
        GetLongPathNameW((LPCWSTR)stagedWide.WStr(), buffer, MAX_PATH);
        stagedLong = String((const wchar16*)buffer);
    }
    EXPECT_TRUE(stagedLong.StartsWithIW(scratch.Path().WStr())) << NarrowForTest(stagedLong);
    EXPECT_STREQ("new content!", ReadFileBytes(stagedWide).CStr());
    HANDLE staging = CreateFileW((LPCWSTR)stagedWide.WStr(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    FILETIME written;
    GetFileTime(staging, nullptr, nullptr, &written);
    CloseHandle(staging);
    SYSTEMTIME st;
    // Converts without a time zone shift, so hour 4 coming back means that the stamp was applied
    // as UTC.
    FileTimeToSystemTime(&written, &st);
    EXPECT_EQ(2021, st.wYear);
    EXPECT_EQ(4, st.wHour);
    EXPECT_EQ(2, st.wSecond);

    // The pair: the staged file, then the destination marked "replace".
    Vector<String> texts = PendingOperationTexts();
    // The checks look at the last two entries, as others may already be pending; the count has to
    // be checked before indexing.
    ASSERT_GE(texts.Count(), 2);
    String target = texts[texts.Count() - 1];
    EXPECT_TRUE(target.StartsWithW(L"!")) << NarrowForTest(target);
    EXPECT_TRUE(target.EndsWithIW(dest.WStr())) << NarrowForTest(target);
    EXPECT_TRUE(texts[texts.Count() - 2].ContainsW(stagedWide.WStr()) ||
                texts[texts.Count() - 2].ContainsW(stagedLong.WStr()))
        << NarrowForTest(texts[texts.Count() - 2]);
    EXPECT_STREQ("old content", ReadFileBytes(dest).CStr()) << "nothing changes before the restart";
    // Must come before the restart processing, which could not replace the file while this handle
    // is open.
    CloseHandle(lock);

    ASSERT_TRUE(RunRestartProcessing());
    EXPECT_STREQ("new content!", ReadFileBytes(dest).CStr());
    EXPECT_FALSE(PathExists(stagedWide));
    EXPECT_FALSE(PendingOperationsMention(dest));
}

// The staged file may replace a system file at the restart: nobody but who
// may write the destination's folder may change it until then.
TEST(RebootReplacement, TheStagedFileHasItsFoldersInheritedAccessOnly) {
    PendingOperationsGuard guard;
    ScratchFolder scratch;
    SKIP_WITHOUT_FILE_ACCESS_LISTS(scratch.Path());
    String dest = scratch.Path(L"system.dll");
    WriteFileBytes(dest, "old", 3);
    String message;
    FileDateTime noStamp;
    ASSERT_TRUE(ScheduleReplacement(Narrow(dest), "new", 3, noStamp, message)) << message.CStr();
    int open = message.Find("Temporary file is \"") + 19;
    String staged = message.Substr(open, message.FindChar('"', open) - open), stagedWide;
    staged.ToWide(stagedWide, 0);
    EXPECT_EQ(NarrowForTest(InheritedAccessList(scratch.Path())), NarrowForTest(AccessListText(stagedWide)));
    // No restart follows in this test, so nothing else would move the staged file away.
    DeleteFileW((LPCWSTR)stagedWide.WStr());
}

TEST(RebootReplacement, NoTemporaryFileMeansAFailureText) {
    // Neither the destination's folder nor Temp can take a temporary file.
    wchar_t savedTmp[MAX_PATH] = {}, savedTemp[MAX_PATH] = {};
    // The environment belongs to the whole test process, so both values are saved here and put
    // back right after the call, before the checks. Both are redirected because the Temp lookup
    // tries TMP first and then TEMP.
    GetEnvironmentVariableW(L"TMP", savedTmp, MAX_PATH);
    GetEnvironmentVariableW(L"TEMP", savedTemp, MAX_PATH);
    SetEnvironmentVariableW(L"TMP", L"Q:\\no such temp");
    SetEnvironmentVariableW(L"TEMP", L"Q:\\no such temp");
    String message;
    FileDateTime noStamp;
    String dest("Q:\\no such drive\\file.dll");
    bool scheduled = ScheduleReplacement(dest, "x", 1, noStamp, message);
    SetEnvironmentVariableW(L"TMP", savedTmp);
    SetEnvironmentVariableW(L"TEMP", savedTemp);
    EXPECT_FALSE(scheduled);
    EXPECT_TRUE(message.StartsWith(
        "Failed to register 'Q:\\no such drive\\file.dll' for replacement because no temporary file could be "
        "created.\r\n"))
        << message.CStr();
    EXPECT_TRUE(message.EndsWith("\r\n\r\n"));
}

// Staged in the user's Temp, the file would keep that folder's access until
// the restart moves it into place: the user could change what then runs.
TEST(RebootReplacement, ADestinationFolderThatRefusesIsAFailureNotAStagingInTemp) {
    PendingOperationsGuard guard;
    ScratchFolder scratch;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    auto stagedInTemp = [&temp]() {
        int count = 0;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((std::wstring(temp) + L"FRT*.tmp").c_str(), &data);
        // FindFirstFileW already delivers the first match, so it is counted before asking for the
        // next. With no match the handle is invalid, the count stays 0 and there is nothing to
        // close.
        for (bool more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &data)) ++count;
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
        return count;
    };
    // Temp may already hold matching files from elsewhere, so the test compares counts instead of
    // expecting none.
    int before = stagedInTemp();
    // The folder is missing but Temp stays usable, unlike in the test before, so a fallback to
    // Temp would succeed here and be noticed.
    String dest = scratch.Path(L"no such folder\\file.dll");
    String message;
    FileDateTime noStamp;
    EXPECT_FALSE(ScheduleReplacement(Narrow(dest), "x", 1, noStamp, message));
    EXPECT_TRUE(message.StartsWith("Failed to register '")) << message.CStr();
    EXPECT_GE(message.Find("because no temporary file could be created.\r\n"), 0) << message.CStr();
    EXPECT_EQ(stagedInTemp(), before);
}

}  // namespace

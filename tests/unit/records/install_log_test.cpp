/*
 * Checks the two stages of the install log: a running log that collects text during the run, and
 * AppendInstallLogBlock, which copies it between a header and a closing part into the final file.
 * The fixture gives each of its tests a newly opened running log and a scratch folder. The plain
 * tests at the end manage the log themselves, since they look at its life: closed, deleted, or
 * left behind by a killed process.
 */
#include "records/install_log.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/unit/records/records_test_support.h"

namespace {

// Type line and both versions stay at their defaults, so a block made from this header has none of
// the optional lines. Tests that want them set the fields on their copy.
InstallLogHeader SampleHeader() {
    InstallLogHeader header;
    header.productName = "Sample Product";
    header.dateText = "7-Mar-2024 3:04:09p";
    header.installDir = "C:\\Program Files\\Sample";
    header.operatingSystem = "Windows 7 Ultimate x64 Service Pack 1";
    return header;
}

// What SampleHeader turns into, including the blank line that parts the header from the body.
const char kMinimalHeader[] =
    "Installation log for: Sample Product\r\n"
    "Install date: 7-Mar-2024 3:04:09p\r\n"
    "Install location: C:\\Program Files\\Sample\r\n"
    "Installer version: 31.0.6\r\n"
    "Operating system: Windows 7 Ultimate x64 Service Pack 1\r\n"
    "\r\n";

class InstallLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Closing first drops whatever an earlier test left open, so the body starts empty.
        CloseInstallLog();
        ASSERT_TRUE(OpenInstallLog());
    }
    void TearDown() override { CloseInstallLog(); }
    ScratchFolder scratch_;
    // Initialized from scratch_, which must therefore stay declared above it.
    String logPath_ = NarrowPath(scratch_, L"Install.LOG");
    String LogBytes() { return ReadFileBytes(scratch_.Path(L"Install.LOG")); }
};

TEST_F(InstallLogTest, FirstBlockStartsTheFileAndEndsWithTheSuccessLine) {
    AppendLog("Creating restore point...");
    AppendLog("OK\r\n");
    AppendLogFormat("%s is up to date.\r\n", "C:\\x.dll");
    // The null pointer ends the argument list; without it the call would read past its last
    // argument.
    AppendLogConcat("a", "b", "c\r\n", nullptr);
    ASSERT_TRUE(AppendInstallLogBlock(logPath_, SampleHeader(), String(), String("Setup complete")));
    String expected(kMinimalHeader);
    expected.Append("Creating restore point...OK\r\nC:\\x.dll is up to date.\r\nabc\r\n\r\nSetup complete\r\n");
    EXPECT_EQ(std::string(expected.CStr()), std::string(LogBytes().CStr()));
}

TEST_F(InstallLogTest, OptionalLinesAppearInTheirPlaces) {
    InstallLogHeader header = SampleHeader();
    // The type line has its own switch, and reinstall only picks its word. Version lines depend on
    // their text being non-empty, which is why clearing oldVersion removes "Overwriting version"
    // from the second block.
    header.hasTypeLine = true;
    header.reinstall = true;
    header.version = "2.1";
    header.oldVersion = "2.0";
    ASSERT_TRUE(AppendInstallLogBlock(logPath_, header, String(), String("Done")));
    header.reinstall = false;
    header.oldVersion.Clear();
    ASSERT_TRUE(AppendInstallLogBlock(logPath_, header, String(), String("Done")));
    const char kExpected[] =
        "Installation log for: Sample Product\r\n"
        "Install date: 7-Mar-2024 3:04:09p\r\n"
        "Install type: Reinstall\r\n"
        "Install location: C:\\Program Files\\Sample\r\n"
        "Installer version: 31.0.6\r\n"
        "Product version: 2.1\r\n"
        "Overwriting version: 2.0\r\n"
        "Operating system: Windows 7 Ultimate x64 Service Pack 1\r\n"
        "\r\n"
        "\r\nDone\r\n"
        "\r\n\r\n**********************************************\r\n"
        "Installation log for: Sample Product\r\n"
        "Install date: 7-Mar-2024 3:04:09p\r\n"
        "Install type: New\r\n"
        "Install location: C:\\Program Files\\Sample\r\n"
        "Installer version: 31.0.6\r\n"
        "Product version: 2.1\r\n"
        "Operating system: Windows 7 Ultimate x64 Service Pack 1\r\n"
        "\r\n"
        "\r\nDone\r\n";
    EXPECT_EQ(std::string(kExpected), std::string(LogBytes().CStr()));
}

TEST_F(InstallLogTest, AFailedRunClosesWithTheSummaryAsItIs) {
    AppendLog("body\r\n");
    // A non-empty summary replaces the success line, so "Done" must not appear. No line break is
    // added after it either: the file ends with "second".
    ASSERT_TRUE(AppendInstallLogBlock(logPath_, SampleHeader(), String("first\r\nsecond"), String("Done")));
    String expected(kMinimalHeader);
    expected.Append("body\r\n\r\n*** FAILURE SUMMARY ***\r\nfirst\r\nsecond");
    EXPECT_EQ(std::string(expected.CStr()), std::string(LogBytes().CStr()));
}

TEST_F(InstallLogTest, ABodyLargerThanOneCopyChunkArrivesWhole) {
    String body;
    // Each line has 31 bytes, so the body comes to 93000 bytes.
    for (int i = 0; i < 3000; ++i) body.AppendFormat("line %05d of the running log\r\n", i);
    AppendLog(body);
    // Reading the running log back must not disturb it, as the block below still has to copy the
    // whole body.
    EXPECT_TRUE(RunningLogText() == body);
    ASSERT_TRUE(AppendInstallLogBlock(logPath_, SampleHeader(), String(), String("Done")));
    String expected(kMinimalHeader);
    expected.Append(body);
    expected.Append("\r\nDone\r\n");
    EXPECT_TRUE(LogBytes() == expected);
}

TEST_F(InstallLogTest, AnUnopenableLogFileIsReportedAndNothingIsWritten) {
    // The folder does not exist, so the file cannot be created and the call has to return false.
    String missing = NarrowPath(scratch_, L"no such folder\\Install.LOG");
    EXPECT_FALSE(AppendInstallLogBlock(missing, SampleHeader(), String(), String("Done")));
}

TEST(InstallLogRunning, AppendsWithoutALogAreDropped) {
    // No fixture here, because its SetUp would open the log that this test needs closed.
    CloseInstallLog();
    EXPECT_FALSE(AppendLog("lost"));
    EXPECT_TRUE(RunningLogText().IsEmpty());
}

TEST(InstallLogRunning, ClosingDeletesTheFile) {
    ASSERT_TRUE(OpenInstallLog());
    // The path is asked for while the log is open, to have it for the check after closing.
    String path = RunningLogPathW();
    ASSERT_FALSE(path.IsEmpty());
    EXPECT_TRUE(PathExists(path));
    AppendLog("x");
    CloseInstallLog();
    EXPECT_FALSE(PathExists(path));
    CloseInstallLog();  // twice is harmless
}

// The child half of the next test: opens the log, tells where it is, and
// waits to be killed.
TEST(InstallLogRunning, ChildHoldsTheLogOpen) {
    wchar_t report[MAX_PATH];
    // The variable is set only for the child started by the next test. In an ordinary run it is
    // missing and the test is skipped.
    if (!GetEnvironmentVariableW(L"KH_LOG_CHILD_REPORT", report, MAX_PATH)) GTEST_SKIP();
    ASSERT_TRUE(OpenInstallLog());
    AppendLog("running\r\n");
    String name = Narrow(RunningLogPathW());
    // Written after the log is open, so a parent that reads a name here knows the log file exists
    // already.
    WriteFileBytes(String(report), name.CStr(), name.Len());
    // Long enough to be killed in, but limited, so a child that loses its parent ends by itself.
    Sleep(60000);
}

TEST(InstallLogRunning, AKilledProcessLeavesNoRunningLog) {
    ScratchFolder scratch;
    String report = scratch.Path(L"where.txt");
    // Set before CreateProcessW, since the child inherits a copy of this process's environment.
    SetEnvironmentVariableW(L"KH_LOG_CHILD_REPORT", (LPCWSTR)report.WStr());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    String command;
    command.FormatW(L"\"%s\" --gtest_filter=InstallLogRunning.ChildHoldsTheLogOpen", self);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into its command line, so it gets the string's writable buffer.
    ASSERT_TRUE(CreateProcessW(nullptr, (LPWSTR)command.WData(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    // Cleared again so that this process does not act as the child if it runs that test later.
    SetEnvironmentVariableW(L"KH_LOG_CHILD_REPORT", nullptr);
    String logPath;
    // Waits up to 15 seconds (300 times 50 ms). A report that is missing or still held by its
    // writer reads as empty and is tried again.
    for (int i = 0; i < 300 && logPath.IsEmpty(); ++i) {
        Sleep(50);
        logPath = ReadFileText(report);
    }
    ASSERT_FALSE(logPath.IsEmpty()) << "the child never opened its log";
    EXPECT_TRUE(PathExists(logPath));
    // Termination runs no code in the child, so CloseInstallLog cannot be what removes the file.
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    bool gone = false;
    // The file may vanish slightly after the process ends, so it gets up to 5 seconds.
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = !PathExists(logPath);
        if (!gone) Sleep(50);
    }
    EXPECT_TRUE(gone) << NarrowForTest(logPath);
}

}  // namespace

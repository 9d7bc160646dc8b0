#include "actions/batch_runner.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "package/session.h"
#include "tests/unit/records/records_test_support.h"
#include "actions/batch_variables.h"
#include "records/install_log.h"
#include "actions/package_batches.h"
#include "package/session_folder_variables.h"
#include "package/session_values.h"

namespace {

// A folder name with every character that cmd.exe treats as syntax, and an
// injected command that would leave a folder behind if it ran.
constexpr wchar_t kHostileName[] = L"Tom & Jerry %PATH% ^ (x) ! & mkdir injected";

// The tests share one process-wide session and one log, so each prepares both in SetUp. C++
// destroys the members in reverse order: session_ goes first and the scratch folder last.
class BatchRunnerTest : public ::testing::Test {
  protected:
    // The installation folder must exist before a batch starts, because RunBatch falls back to a
    // temporary folder without it. The log is closed before it is opened, in case an earlier test
    // left it open.
    void SetUp() override {
        installDir_ = scratch_.Path(kHostileName);
        CreateDirectoryW((LPCWSTR)installDir_.WStr(), nullptr);
        SetInstallDir(installDir_);
        Session().automaticMode = true;
        CloseInstallLog();
        ASSERT_TRUE(OpenInstallLog());
    }
    // Runs before the members are destroyed, so the log is closed while the scratch folder object
    // still exists.
    void TearDown() override {
        CloseInstallLog();
    }
    // The session holds the folder in a wide and a narrow form. Set both together, or code that
    // reads one would work with a different folder from code that reads the other.
    static void SetInstallDir(const String& wide) {
        Session().InstallDirW = wide;
        Session().InstallDirA = Narrow(wide);
    }
    String InDir(const wchar_t* name) {
        String path(installDir_);
        path.AppendCharW('\\');
        path.AppendW((const wchar16*)name);
        return path;
    }
    ScratchFolder scratch_;
    String installDir_;
    SessionScope session_;
};

TEST_F(BatchRunnerTest, EverySetLineReachesTheBatchVerbatim) {
    Session().ProductNameW = String(L"Ruler 12\" & mkdir injected2");
    Session().OldVersionW = String(L"3..7.1");
    ASSERT_TRUE(RunBatch(String(">vars.txt set\r\n"), true, nullptr));
    String dump = ReadFileText(InDir(L"vars.txt"));
    for (int i = 0; i < 41; ++i) {
        String name = Wide(kBatchVariableNames[i]);
        String value = BatchVariableValueW(SessionFolderVariables(), i);
        SCOPED_TRACE(kBatchVariableNames[i]);
        String line(L"\r\n");
        line.AppendW(name.WStr());
        line.AppendCharW('=');
        line.AppendW(value.WStr());
        line.AppendW(L"\r\n");
        if (value.IsEmpty())
            EXPECT_FALSE(dump.ContainsW(line.SubstrW(0, line.WLen() - 2).WStr()));
        else
            EXPECT_TRUE(dump.ContainsW(line.WStr())) << NarrowForTest(dump);
    }
    EXPECT_TRUE(dump.ContainsW(L"\r\nOldVersionMajor=3\r\nOldVersionMinor=7\r\n"));
    // The folders come from the system: a lookup that finds nothing would
    // pass the comparison above with every line empty.
    const wchar_t* const kAlwaysThere[] = {L"\r\nBits=", L"\r\nSystemDir=C:\\", L"\r\nProgramsDir32=C:\\",
                                           L"\r\nAppDataDir=C:\\", L"\r\nBootDrive=C:\r\n",
                                           L"\r\nProductName=Ruler 12\" & mkdir injected2\r\n"};
    for (const wchar_t* line : kAlwaysThere) EXPECT_TRUE(dump.ContainsW((const wchar16*)line)) << NarrowForTest(String(line));
    EXPECT_TRUE(dump.ContainsW(L"\r\nInstallDrive=C:\r\n"));
    EXPECT_FALSE(PathExists(InDir(L"injected")));
    EXPECT_FALSE(PathExists(InDir(L"injected2")));
    EXPECT_FALSE(PathExists(InDir(L"SETUPBAT.BAT"))) << "the script is removed afterwards";
}

TEST_F(BatchRunnerTest, CapturedOutputFollowsTheRunningLine) {
    // The second line has two trailing blanks and the text ends with an empty line. Neither
    // reaches the log: the output is trimmed at its end and then closed with one blank line.
    ASSERT_TRUE(RunBatch(String("echo hello from the batch\r\necho second line  \r\n\r\n"), true,
                         "Post-Installation Batch"));
    EXPECT_STREQ("\r\nRunning Post-Installation Batch...\r\nhello from the batch\r\nsecond line\r\n\r\n",
                 RunningLogText().CStr());
    // The captured output must not stay behind in the installation folder.
    EXPECT_FALSE(PathExists(InDir(L"cs_batch.log")));
}

TEST_F(BatchRunnerTest, SilentBatchesAddOnlyTheRunningLine) {
    // A batch without output gets its heading but not the blank line that closes captured output.
    ASSERT_TRUE(RunBatch(String("rem nothing to say"), true, "Upgrade Batch"));
    EXPECT_STREQ("\r\nRunning Upgrade Batch...\r\n", RunningLogText().CStr());
    ASSERT_TRUE(RunBatch(String("echo unlabelled"), true, nullptr));
    EXPECT_STREQ("\r\nRunning Upgrade Batch...\r\n", RunningLogText().CStr()) << "no label, no capture";
}

TEST_F(BatchRunnerTest, PauseLinesVanishInAutomaticMode) {
    Session().automaticMode = true;
    // A PAUSE that stayed in the script would wait for a key that nobody presses in an automatic
    // run. Both spellings go, and the lines around them still run in order.
    ASSERT_TRUE(RunBatch(String("echo before\r\n  @pause  \r\nPAUSE\r\necho after"), false, "Batch"));
    EXPECT_STREQ("\r\nRunning Batch...\r\nbefore\r\nafter\r\n\r\n", RunningLogText().CStr());
}

TEST_F(BatchRunnerTest, AnEmptyTextRunsNothing) {
    // An empty text counts as success, and even the "Running" line is left out.
    ASSERT_TRUE(RunBatch(String(), false, "Pre-Installation Batch"));
    EXPECT_TRUE(RunningLogText().IsEmpty());
}

TEST_F(BatchRunnerTest, AMissingInterpreterIsLogged) {
    wchar_t saved[MAX_PATH] = {};
    GetEnvironmentVariableW(L"COMSPEC", saved, MAX_PATH);
    // COMSPEC belongs to the whole process, so it is put back right after the call and before the
    // checks. Later tests need the real interpreter.
    SetEnvironmentVariableW(L"COMSPEC", L"C:\\no\\such\\cmd.exe");
    bool ran = RunBatch(String("echo x"), true, nullptr);
    SetEnvironmentVariableW(L"COMSPEC", saved);
    EXPECT_FALSE(ran);
    EXPECT_STREQ("The CLI C:\\no\\such\\cmd.exe does not exist!\r\n", RunningLogText().CStr());
}

TEST_F(BatchRunnerTest, CommandLineAdditionsBecomeLinesOfTheirBatch) {
    // "/b1:" with "~~" has reached the session as CR LF already.
    Session().installer.settings.preInstallBatch = String("echo from the package");
    // Neither text ends with a line break, so the addition must bring its own, or "from the
    // package" and the first added command would become one line. The single heading in the log
    // shows that they run as one batch.
    Session().batchAdditions[0] = String("echo first added\r\necho second added");
    Session().ProductFlags2 |= 0x40;  // log the pre-installation batch by its title
    RunPreInstallationBatches();
    EXPECT_STREQ("\r\nRunning Pre-Installation Batch...\r\nfrom the package\r\nfirst added\r\nsecond added\r\n\r\n",
                 RunningLogText().CStr());
}

TEST_F(BatchRunnerTest, TheReinstallationBatchFollowsTheVersionRule) {
    Session().installer.settings.reinstallBatch = String("echo reinstalling");
    Session().ProductFlags2 = 0x200 | 0x1;  // titled; only for the same version
    Session().previousDirExists = true;
    Session().sameVersion = false;
    // The same call is made twice and only sameVersion changes in between. The log must still be
    // empty after the first, so the text found at the end comes from the second alone.
    RunPreInstallationBatches();
    EXPECT_TRUE(RunningLogText().IsEmpty());
    Session().sameVersion = true;
    RunPreInstallationBatches();
    EXPECT_STREQ("\r\nRunning Reinstall Batch...\r\nreinstalling\r\n\r\n", RunningLogText().CStr());
}

TEST_F(BatchRunnerTest, WithoutTheInstallationFolderTheBatchRunsInAPrivateTempFolder) {
    String missing = scratch_.Path(L"not there yet");
    SetInstallDir(missing);
    // "cd" without an argument prints the current folder, so the captured log tells where the
    // batch ran.
    ASSERT_TRUE(RunBatch(String("cd"), true, "Pre-Installation Batch"));
    String log = RunningLogText();
    const char kRunning[] = "\r\nRunning Pre-Installation Batch...\r\n";
    ASSERT_TRUE(log.StartsWith(kRunning)) << log.CStr();
    // sizeof counts the terminating NUL, so one less is the length of the heading. What follows is
    // the printed folder and line breaks, which TrimRight takes off.
    String folder = log.Substr(sizeof kRunning - 1);
    folder.TrimRight();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    String folderW;
    folder.ToWide(folderW, 0);
    String tempW((const wchar16*)temp);
    EXPECT_TRUE(folderW.StartsWithIW(tempW.WStr())) << folder.CStr();
    EXPECT_TRUE(folderW.ContainsW(L"KHB")) << folder.CStr();
    EXPECT_FALSE(PathExists(folderW)) << "the folder is removed afterwards";
    // The fallback must not create the installation folder as a side effect.
    EXPECT_FALSE(PathExists(missing));
}

}  // namespace

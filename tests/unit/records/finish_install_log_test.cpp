/*
 * Runs FinishInstallLog against a scratch folder and compares the Install.LOG it leaves there. The
 * fixture fills the global session, opens a running log and adds one body line. Each test then
 * picks the product flags and the failure text, which together decide whether a block is written
 * and how it ends. Because session, running log and failure summary are shared by the whole
 * process, they are put back or closed around the tests.
 */
#include <windows.h>

#include <regex>

#include <gtest/gtest.h>

#include "package/session.h"
#include "tests/unit/records/records_test_support.h"
#include "records/install_log.h"

namespace {

// Bits of settings.productFlags. The first makes a successful run write its block, the second adds
// the "Install type" line to the header.
constexpr uint64_t kAlwaysWriteLog = 0x40;
constexpr uint64_t kUninstallSupport = 0x4;

// A finished run in automatic mode, so no dialog can stop the test.
class FinishInstallLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallSession& session = Session();
        session.automaticMode = true;
        session.ProductNameA = "Finish Test";
        session.InstallDirA = Narrow(scratch_.Path());
        session.UninstallDirA = Narrow(scratch_.Path());
        session.installer.settings.productVersion = "1.2";
        session.OldVersionA.Clear();
        session.installer.settings.languageIndex = 0;
        // The table is reset before its texts go in at index 0, the language chosen just above.
        // Text 43 is the closing line of a successful block, so the expected strings below depend
        // on it.
        session.installer.settings.strings.Reset(1, 50);
        session.installer.settings.strings.SetText(31, 0, String(L"Unable to write"));
        session.installer.settings.strings.SetText(43, 0, String(L"Installation complete"));
        // A log still open from an earlier test would bring its body into this one, so it is
        // closed before a new one is opened.
        CloseInstallLog();
        ASSERT_TRUE(OpenInstallLog());
        // Kept while the log is open, so that a test can look for the file after FinishInstallLog
        // has closed it.
        runningLog_ = RunningLogPathW();
        AppendLog("Installing...OK\r\n");
    }
    void TearDown() override {
        CloseInstallLog();
    }
    String LogPath() { return scratch_.Path(L"Install.LOG"); }
    // The file without its date line, which is the one line that changes.
    std::string LogWithoutDate() {
        std::string text = ScratchFolder::Read(LogPath());
        size_t pos;
        while ((pos = text.find("Install date: ")) != std::string::npos) {
            size_t end = text.find("\r\n", pos);
            // The two extra characters take the line break along, so the lines before and after
            // the date meet without a blank line between them.
            text.erase(pos, end + 2 - pos);
        }
        return text;
    }
    ScratchFolder scratch_;
    SessionScope session_;
    String runningLog_;
};

TEST_F(FinishInstallLogTest, ASuccessfulRunWritesOnlyWhenAskedTo) {
    Session().installer.settings.productFlags = 0;
    // An empty failure text means success. With neither flag nor failure there is nothing to
    // write, yet the running log must still be closed and deleted.
    FinishInstallLog(String(), false, true);
    EXPECT_FALSE(PathExists(LogPath()));
    EXPECT_FALSE(InstallLogIsOpen());
    EXPECT_FALSE(PathExists(runningLog_)) << "the running log ends with the run";
}

TEST_F(FinishInstallLogTest, AlwaysWriteGivesTheWholeBlock) {
    Session().installer.settings.productFlags = kAlwaysWriteLog | kUninstallSupport;
    // The second argument chooses the type line: true gives "Reinstall".
    FinishInstallLog(String(), true, true);
    std::string text = ScratchFolder::Read(LogPath());
    EXPECT_EQ(0u, text.find("Installation log for: Finish Test\r\nInstall date: ")) << text;
    // "d-M-yy h:ii:ssap": 7-Mar-2024 3:04:09p
    std::regex dateLine("\r\nInstall date: [1-9][0-9]?-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-"
                        "[0-9]{4} (1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9][ap]\r\n");
    EXPECT_TRUE(std::regex_search(text, dateLine)) << text;
    std::string expected = "Installation log for: Finish Test\r\n"
                           "Install type: Reinstall\r\n"
                           "Install location: " + std::string(Session().InstallDirA.CStr()) + "\r\n"
                           "Installer version: 31.0.6\r\n"
                           "Product version: 1.2\r\n";
    std::string actual = LogWithoutDate();
    EXPECT_EQ(0u, actual.find(expected)) << actual;
    size_t system = actual.find("Operating system: ");
    ASSERT_NE(std::string::npos, system);
    // The system's name differs between machines, so the comparison skips it and starts after the
    // blank line that ends the header. The 4 is the length of the two line breaks found.
    size_t bodyStart = actual.find("\r\n\r\n", system) + 4;
    EXPECT_EQ("Installing...OK\r\n\r\nInstallation complete\r\n", actual.substr(bodyStart));
    EXPECT_FALSE(PathExists(runningLog_));
}

TEST_F(FinishInstallLogTest, AFailureIsWrittenEvenWithoutAlwaysWrite) {
    Session().installer.settings.productFlags = 0;
    FinishInstallLog(String("Unable to write C:\\x\r\nAccess denied.\r\n\r\n"), false, true);
    std::string actual = LogWithoutDate();
    EXPECT_EQ(std::string::npos, actual.find("Install type: ")) << "no uninstall support, no type line";
    size_t end = actual.find("Installing...OK\r\n\r\n*** FAILURE SUMMARY ***\r\nUnable to write C:\\x\r\n");
    EXPECT_NE(std::string::npos, end) << actual;
    // Ending in the summary's own blank line shows that no "Installation complete" follows a
    // failure.
    EXPECT_TRUE(actual.size() >= 4 && actual.compare(actual.size() - 4, 4, "\r\n\r\n") == 0);
}

TEST_F(FinishInstallLogTest, ASecondRunAppendsAfterTheSeparator) {
    Session().installer.settings.productFlags = kAlwaysWriteLog;
    FinishInstallLog(String(), false, true);
    std::string first = ScratchFolder::Read(LogPath());
    // The first FinishInstallLog closed the running log, so the second run needs one of its own.
    // Its body must hold only the second run's lines.
    ASSERT_TRUE(OpenInstallLog());
    AppendLog("second run\r\n");
    FinishInstallLog(String(), false, true);
    std::string both = ScratchFolder::Read(LogPath());
    ASSERT_EQ(0u, both.find(first)) << "the first block stays as it was";
    std::string second = both.substr(first.size());
    EXPECT_EQ(0u, second.find("\r\n\r\n**********************************************\r\n"
                              "Installation log for: Finish Test\r\n"))
        << second;
    EXPECT_NE(std::string::npos, second.find("second run\r\n\r\nInstallation complete\r\n"));
}

TEST_F(FinishInstallLogTest, AppendFailureNamesThePathAndTheSystemReason) {
    // The summary outlives a test, so it is emptied before and after. RunFailed follows it: true
    // once a failure is added, false again when it is cleared.
    FailureSummary().Clear();
    // The reason is taken from the thread's last error, so no other call may come between this
    // line and AppendFailure.
    SetLastError(ERROR_ACCESS_DENIED);
    AppendFailure("C:\\product\\locked.dll");
    EXPECT_TRUE(RunFailed());
    String text = FailureSummary();
    EXPECT_TRUE(text.StartsWith("Unable to write C:\\product\\locked.dll\r\n")) << text.CStr();
    EXPECT_TRUE(text.EndsWith("\r\n\r\n")) << text.CStr();
    // The sizeof is the length of the message with an empty reason line, plus one for the
    // terminating zero. A longer text must therefore hold some words from the system.
    EXPECT_GT(text.Len(), int(sizeof "Unable to write C:\\product\\locked.dll\r\n\r\n\r\n")) << "a reason is given";
    FailureSummary().Clear();
    EXPECT_FALSE(RunFailed());
}

}  // namespace

// Uninstall.DAT's [Created]: an installation says that it recorded what it
// made, and which registry keys those were; a rewrite by the uninstaller
// keeps both, and a file without the section reads as an older one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/path.h"
#include "package/session.h"
#include "records/install_log.h"
#include "records/removal_list.h"
#include "records/uninstall_data.h"
#include "records/uninstall_data_text.h"
#include "tests/unit/records/records_test_support.h"

namespace {

const char kCreatedHeader[] = "\r\n\r\n[Created]\r\n";

std::string Str(const String& s) { return std::string(s.CStr(), s.Len()); }

TEST(CreatedSection, MarksWhatTheInstallationMadeAndReadsBack) {
    struct Case {
        bool recorded;
        std::vector<const char*> keys;
    } cases[] = {
        {false, {}},
        {true, {}},  // the header alone: nothing in the registry was made
        {true, {"\\HKLM\\Software\\KH Maker", "\\HKU\\S-1-5-21-1\\Software\\KH Maker\\P"}},
    };
    for (const Case& c : cases) {
        UninstallDataContent content;
        content.removals.Add(String("~C:\\Product"));
        content.createdRecorded = c.recorded;
        for (const char* key : c.keys) content.createdKeys.Add(String(key));
        std::string bytes = Str(FormatUninstallData(content));
        SCOPED_TRACE(bytes);
        size_t header = bytes.find(kCreatedHeader);
        ASSERT_EQ(header != std::string::npos, c.recorded);
        if (c.recorded) {
            std::string lines;
            for (const char* key : c.keys) lines += std::string(key) + "\r\n";
            EXPECT_EQ(bytes.substr(header + strlen(kCreatedHeader)), lines) << "the last section";
        }
        UninstallDataContent read;
        ParseUninstallData(String(bytes.c_str(), (int)bytes.size()), read);
        EXPECT_EQ(read.createdRecorded, c.recorded);
        ASSERT_EQ(read.createdKeys.Count(), (int)c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(Str(read.createdKeys[(int)i]), c.keys[i]);
    }
}

class CreatedSectionFile : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallSession& s = Session();
        wasUninstallMode_ = s.uninstallMode;
        s.UninstallDirW = scratch_.Path();
        s.UninstallDirA = Narrow(s.UninstallDirW);
        UninstallDataRecords() = UninstallDataContent();
        ResetRemovalList(40);
    }
    void TearDown() override {
        Session().uninstallMode = wasUninstallMode_;
        UninstallDataRecords() = UninstallDataContent();
        ResetRemovalList(40);
    }
    std::string Bytes() { return Str(ReadFileBytes(path::NarrowToWide(UninstallDataPath()))); }

    SessionScope session_;
    ScratchFolder scratch_;
    bool wasUninstallMode_ = false;
};

// An installation always writes the mark; the uninstaller's rewrite after a
// failed removal keeps it and the keys, so that a second run removes no more
// and no less than the first would have.
TEST_F(CreatedSectionFile, AnInstallationWritesItAndARewriteKeepsIt) {
    UninstallDataRecords().createdKeys.Add(String("\\HKLM\\Software\\KH Maker"));
    ASSERT_TRUE(WriteUninstallData());
    std::string installed = Bytes();
    EXPECT_NE(installed.find(std::string(kCreatedHeader) + "\\HKLM\\Software\\KH Maker\r\n"), std::string::npos);

    Session().uninstallMode = true;
    ASSERT_EQ(ReadUninstallData(UninstallDataPath()), 0);
    EXPECT_TRUE(UninstallDataRecords().createdRecorded);
    ResetRemovalList(40);
    ASSERT_TRUE(WriteUninstallData());
    EXPECT_NE(Bytes().find(std::string(kCreatedHeader) + "\\HKLM\\Software\\KH Maker\r\n"), std::string::npos);

    // A file of an older installation stays one when rewritten.
    UninstallDataRecords() = UninstallDataContent();
    ASSERT_TRUE(WriteUninstallData());
    EXPECT_EQ(Bytes().find(kCreatedHeader), std::string::npos);
}

// Installed over an earlier installation: the keys that one created are
// found there by this run, and are still the product's.
TEST_F(CreatedSectionFile, AReinstallKeepsTheKeysTheEarlierOneCreated) {
    UninstallDataContent earlier;
    earlier.createdRecorded = true;
    earlier.createdKeys.Add(String("\\HKLM\\Software\\KH Maker"));
    earlier.createdKeys.Add(String("\\HKCU\\Software\\KH Old"));
    String file = FormatUninstallData(earlier);
    WriteFileBytes(path::NarrowToWide(UninstallDataPath()), file.CStr(), file.Len());

    InstallSession& s = Session();
    bool wasPrevious = s.previousDirExists;
    s.previousDirExists = true;
    UninstallDataRecords().createdKeys.Add(String("\\hklm\\software\\kh maker"));
    UninstallDataRecords().createdKeys.Add(String("\\HKLM\\Software\\KH New"));
    bool written = WriteUninstallData();
    s.previousDirExists = wasPrevious;
    ASSERT_TRUE(written);

    UninstallDataContent merged;
    ASSERT_EQ(LoadUninstallDataFile(UninstallDataPath(), merged), 0);
    EXPECT_TRUE(merged.createdRecorded);
    ASSERT_EQ(merged.createdKeys.Count(), 3);
    EXPECT_EQ(Str(merged.createdKeys[0]), "\\hklm\\software\\kh maker");
    EXPECT_EQ(Str(merged.createdKeys[1]), "\\HKLM\\Software\\KH New");
    EXPECT_EQ(Str(merged.createdKeys[2]), "\\HKCU\\Software\\KH Old");
}

}  // namespace

/*
 * Runs the drive queries, the legacy rename list and the version reader against the real system,
 * so the expected values rest on C: being a fixed drive and on kernel32.dll carrying a version
 * resource. MissingDrive() supplies the drive for the failure cases, and ScratchFolder holds the
 * files the tests write.
 */
#include "base/drive.h"

#include "base/file_version.h"
#include "base/path.h"
#include "base/reboot_list.h"

#include "tests/unit/base/path_test_util.h"
#include "tests/unit/base/scratch_folder_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(Drives, KindAndExistence) {
    String missing(MissingDrive().c_str());
    EXPECT_EQ(drive::KindW(W("C:\\windows")), kDriveExists | kDriveFixed);
    EXPECT_EQ(drive::Kind(String("c:")), 3);
    EXPECT_EQ(drive::KindW(missing), 0);
    EXPECT_EQ(drive::KindW(W("\\\\server\\share")), 0);
    EXPECT_TRUE(drive::ExistsW(W("C:\\")));
    EXPECT_FALSE(drive::ExistsW(missing));
}

TEST(Drives, SpaceClusterAndVolume) {
    uint64_t freeBytes = 0, totalBytes = 0;
    ASSERT_TRUE(drive::FreeSpaceW(W("C:\\windows"), &freeBytes, &totalBytes));
    EXPECT_GT(totalBytes, 0u);
    EXPECT_LE(freeBytes, totalBytes);
    EXPECT_GT(drive::ClusterSizeW(W("C:\\")), 0);
    // Failure is -1 here, not the 0 that KindW gives for the same drive.
    EXPECT_EQ(drive::ClusterSizeW(String(MissingDrive().c_str())), -1);
    EXPECT_FALSE(drive::FreeSpaceW(String(MissingDrive().c_str()), &freeBytes, nullptr));

    VolumeInfo info;
    ASSERT_TRUE(drive::VolumeW(W("C:\\"), info));
    EXPECT_FALSE(info.fileSystem.IsEmpty());
    EXPECT_GT(info.maxComponentLength, 0u);
    EXPECT_FALSE(drive::VolumeW(String(MissingDrive().c_str()), info));
}

TEST(LegacyRebootList, WritesWininitIni) {
    ScratchFolder scratch;
    String ini = scratch.Write(L"wininit.ini", "[boot]\r\nx=1");
    ASSERT_TRUE(reboot::AddLegacyRenameTo(ini, String("C:\\A.DLL"), String("C:\\A.NEW")));
    // The second pair lands directly under the header, ahead of A.DLL. Each line reads
    // target=source, and the target NUL asks for the source to be deleted.
    ASSERT_TRUE(reboot::AddLegacyRenameTo(ini, String("NUL"), String("C:\\OLD.TXT")));
    EXPECT_EQ(ScratchFolder::Read(ini),
              "[boot]\r\nx=1\r\n[rename]\r\nNUL=C:\\OLD.TXT\r\nC:\\A.DLL=C:\\A.NEW");
    // No such file yet: it is created, with no blank line before the header.
    String fresh = scratch.Path(L"fresh.ini");
    ASSERT_TRUE(reboot::AddLegacyRenameTo(fresh, String("a"), String("b")));
    EXPECT_EQ(ScratchFolder::Read(fresh), "[rename]\r\na=b");
}

TEST(FileVersion, FromTheVersionResource) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    String kernel = path::JoinW(String(system), W("kernel32.dll"));
    String version = file::VersionTextW(kernel);
    ASSERT_FALSE(version.IsEmpty());
    EXPECT_EQ(version.FindAnyOf(" ,\r\n"), -1) << Bytes(version);
    EXPECT_TRUE(version.At(0) >= '0' && version.At(0) <= '9') << Bytes(version);
    String padded = file::VersionTextW(kernel, true);
    EXPECT_EQ(Bytes(padded), Bytes(file::PadVersionText(version)));
    // Fields are padded to ten digits, so the first dot sits at index 10: "6.1" becomes
    // "0000000006.0000000001".
    EXPECT_EQ(padded.FindChar('.'), 10);
    EXPECT_EQ(Bytes(file::VersionText(path::WideToNarrow(kernel))), Bytes(version));

    ScratchFolder scratch;
    EXPECT_TRUE(file::VersionTextW(scratch.Write(L"plain.txt", "no resource")).IsEmpty());
    EXPECT_TRUE(file::VersionTextW(scratch.Path(L"missing.dll")).IsEmpty());
}

} // namespace

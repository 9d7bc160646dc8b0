#include "base/file_ops.h"

#include "base/file.h"
#include "base/path.h"

#include "tests/unit/base/path_test_util.h"
#include "tests/unit/base/scratch_folder_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

// Lies under HKEY_LOCAL_MACHINE. Its value PendingFileRenameOperations is where Windows queues
// moves and deletes for the next restart.
const wchar_t kSessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";

// The system's list of renames to do at the next restart, as pairs of
// (source, target) without the "\??\" prefix.
std::vector<std::pair<std::wstring, std::wstring>> PendingRenames() {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return pairs;
    }
    DWORD type = 0, size = 0;
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size);
    // The size is in bytes, so half of it counts the characters. The two extra zeros end the list
    // even if the stored data lacks its terminators, and make an absent value (size 0) read as an
    // empty list.
    std::vector<wchar_t> data(size / 2 + 2, 0);
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, (BYTE*)data.data(),
                     &size);
    RegCloseKey(key);
    // A target that may be replaced carries a leading '!'.
    auto strip = [](std::wstring s) {
        if (!s.empty() && s[0] == L'!') s.erase(0, 1);
        return s.rfind(L"\\??\\", 0) == 0 ? s.substr(4) : s;
    };
    for (size_t i = 0; i < data.size() && data[i];) {
        std::wstring source(&data[i]);
        i += source.size() + 1;
        std::wstring target(i < data.size() ? &data[i] : L"");
        i += target.size() + 1;
        pairs.emplace_back(strip(source), strip(target));
    }
    return pairs;
}

// Leaves the prefix's pending list as it was before the test.
class PendingListGuard {
  public:
    // Keeps the raw bytes and the type, so that the value can be written back unchanged without
    // being parsed.
    PendingListGuard() { Read(saved_, savedType_); }
    ~PendingListGuard() {
        HKEY key;
        // Registry calls return 0 for success, so a nonzero result means the key did not open and
        // the list stays as it is.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key)) {
            return;
        }
        // Empty bytes stand for a value that did not exist before the test, so it is removed again
        // rather than written back as an empty list.
        if (saved_.empty()) {
            RegDeleteValueW(key, L"PendingFileRenameOperations");
        } else {
            RegSetValueExW(key, L"PendingFileRenameOperations", 0, savedType_, saved_.data(),
                           (DWORD)saved_.size());
        }
        RegCloseKey(key);
    }

  private:
    static void Read(std::vector<BYTE>& out, DWORD& type) {
        HKEY key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key)) {
            return;
        }
        DWORD size = 0;
        // The first query yields just the type and the size in bytes. If the value is absent, out
        // stays empty, which the destructor takes as the sign to delete.
        if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr,
                             &size) == ERROR_SUCCESS) {
            out.resize(size);
            RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, out.data(),
                             &size);
        }
        RegCloseKey(key);
    }
    std::vector<BYTE> saved_;
    // Holds unless Read finds a stored value and overwrites it with that value's type.
    DWORD savedType_ = REG_MULTI_SZ;
};

// GoogleTest builds a new fixture object for each test, so files from one test are not seen by the
// next.
class FileOpsTest : public ::testing::Test {
  protected:
    ScratchFolder scratch_;
};

TEST_F(FileOpsTest, ExistenceOfFilesAndFolders) {
    String file = scratch_.Write(L"a.txt", "x");
    String folder = scratch_.Path();
    EXPECT_TRUE(file::ExistsW(file));
    EXPECT_TRUE(file::Exists(path::WideToNarrow(file)));
    EXPECT_FALSE(file::ExistsW(scratch_.Path(L"b.txt")));
    EXPECT_FALSE(file::ExistsW(String()));
    EXPECT_TRUE(dir::ExistsW(folder));
    EXPECT_FALSE(dir::ExistsW(scratch_.Path(L"nope")));
    EXPECT_FALSE(dir::ExistsW(file));
    // Testing for a folder must not move the process into it, since relative names elsewhere
    // depend on the current directory.
    String before = dir::CurrentW();
    dir::ExistsW(folder);
    EXPECT_EQ(U8(dir::CurrentW()), U8(before));
}

// A folder's existence is one attribute query; it answers as entering the
// folder would: a file is no folder (ERROR_DIRECTORY), a missing one says so.
TEST_F(FileOpsTest, FolderExistenceAnswersAsEnteringIt) {
    String file = scratch_.Write(L"a.txt", "x");
    String folder = scratch_.Path(L"\u00c9t\u00e9 \u65e5\u672c");
    ASSERT_TRUE(dir::CreateW(folder));
    EXPECT_TRUE(dir::ExistsW(folder));
    String slashed = folder;
    slashed.AppendW(WSTR("\\"));
    EXPECT_TRUE(dir::ExistsW(slashed));
    EXPECT_TRUE(dir::Exists(path::WideToNarrow(folder)));
    SetLastError(0);
    EXPECT_FALSE(dir::ExistsW(file));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    EXPECT_FALSE(dir::ExistsW(scratch_.Path(L"nope\\deeper")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileOpsTest, AttributesChangeUnderAMask) {
    String file = scratch_.Write(L"a.txt", "x");
    // An empty name and a missing file give the same marker value, so it must be ruled out before
    // bits are tested.
    EXPECT_EQ(file::AttributesW(String()), kInvalidAttributes);
    EXPECT_EQ(file::AttributesW(scratch_.Path(L"none")), kInvalidAttributes);
    ASSERT_TRUE(file::SetReadOnlyW(file, true));
    EXPECT_TRUE(file::IsReadOnlyW(file));
    // Only the masked bit changes: read-only stays when the mask is hidden.
    ASSERT_TRUE(file::ChangeAttributesW(file, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN));
    uint32_t now = file::AttributesW(file);
    EXPECT_TRUE(now & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(now & FILE_ATTRIBUTE_READONLY);
    // The second argument gives the new bits and the third says which may change: 0 under both
    // bits clears both.
    ASSERT_TRUE(file::ChangeAttributesW(file, 0, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(file::IsReadOnlyW(file));
    EXPECT_FALSE(file::AttributesW(file) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(FileOpsTest, CopyAndCreateFolders) {
    String a = scratch_.Write(L"a.txt", "first");
    String b = scratch_.Write(L"b.txt", "second");
    // Without kCopyFailIfExists a copy replaces its target, as the second call shows. With it, the
    // target must keep its old content.
    EXPECT_FALSE(file::CopyW(a, b, kCopyFailIfExists));
    EXPECT_EQ(ScratchFolder::Read(b), "second");
    EXPECT_TRUE(file::CopyW(a, b));
    EXPECT_EQ(ScratchFolder::Read(b), "first");

    String deep = scratch_.Path(L"x\\y\\z");
    EXPECT_TRUE(dir::CreateW(deep));
    EXPECT_TRUE(dir::ExistsW(deep));
    // Creating a folder that is already there counts as success, so callers need not test for it
    // first.
    EXPECT_TRUE(dir::CreateW(deep));
    // The last part is taken as a file name: p and p\q are made, file.txt is not.
    EXPECT_TRUE(dir::CreateForFileW(scratch_.Path(L"p\\q\\file.txt")));
    EXPECT_TRUE(dir::ExistsW(scratch_.Path(L"p\\q")));
    EXPECT_FALSE(dir::CreateW(String()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    std::wstring missing = MissingDrive() + L"\\a\\b";
    EXPECT_FALSE(dir::CreateW(String(missing.c_str())));
}

TEST_F(FileOpsTest, RemoveFolder) {
    EXPECT_FALSE(dir::RemoveW(W("C:\\")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_PATHNAME);
    EXPECT_FALSE(dir::RemoveW(W("C:")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_PATHNAME);

    String shellOnly = scratch_.Path(L"shown");
    scratch_.Write(L"shown\\thumbs.db", "t");
    String ini = scratch_.Write(L"shown\\desktop.ini", "[.ShellClassInfo]");
    SetFileAttributesW(ini.WStr(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    String trailing(shellOnly);
    trailing.AppendW(L"\\");
    EXPECT_TRUE(dir::RemoveW(trailing));
    EXPECT_FALSE(ScratchFolder::Exists(shellOnly));

    String kept = scratch_.Path(L"kept");
    scratch_.Write(L"kept\\thumbs.db", "t");
    EXPECT_FALSE(dir::RemoveW(kept, kRemoveDirKeepShellFiles));
    EXPECT_TRUE(ScratchFolder::Exists(kept));

    // A folder that stays keeps its shell files: a user's file, or a folder
    // beside them, decides before anything is deleted.
    for (const wchar_t* other : {L"inhabited\\letter.txt", L"nested\\sub\\x.txt"}) {
        std::wstring folder(other);
        folder = folder.substr(0, folder.find(L'\\'));
        scratch_.Write((folder + L"\\desktop.ini").c_str(), "[.ShellClassInfo]");
        scratch_.Write((folder + L"\\Thumbs.db").c_str(), "t");
        scratch_.Write(other, "mine");
        String path = scratch_.Path(folder.c_str());
        EXPECT_FALSE(dir::RemoveW(path));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
        EXPECT_TRUE(ScratchFolder::Exists(scratch_.Path((folder + L"\\desktop.ini").c_str())));
        EXPECT_TRUE(ScratchFolder::Exists(scratch_.Path((folder + L"\\Thumbs.db").c_str())));
    }

    EXPECT_FALSE(dir::RemoveW(scratch_.Path(L"never")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST_F(FileOpsTest, DeleteOptions) {
    // ok is the call's result and gone is the state afterwards; they differ for missing.txt, where
    // the delete fails although no file is there. Without options a read-only file is deleted too.
    // kDeleteMissingOk also covers a missing parent folder, as in no\missing-ok.txt.
    struct Case {
        const wchar_t* name;
        const char* content;  // null: no file
        bool readOnly;
        uint32_t options;
        bool ok;
        bool gone;
    } cases[] = {
        {L"plain.txt", "x", false, 0, true, true},
        {L"ro.txt", "x", true, 0, true, true},
        {L"ro-kept.txt", "x", true, kDeleteKeepReadOnly, false, false},
        {L"missing.txt", nullptr, false, 0, false, true},
        {L"missing-ok.txt", nullptr, false, kDeleteMissingOk, true, true},
        {L"no\\missing-ok.txt", nullptr, false, kDeleteMissingOk, true, true},
        {L"full.txt", "x", false, kDeleteOnlyIfEmpty, false, false},
        {L"empty.txt", "", false, kDeleteOnlyIfEmpty, true, true},
    };
    for (const Case& c : cases) {
        // Null content yields just a path, while "" creates a file of zero length, which
        // kDeleteOnlyIfEmpty needs.
        String name = c.content ? scratch_.Write(c.name, c.content) : scratch_.Path(c.name);
        if (c.readOnly) {
            SetFileAttributesW(name.WStr(), FILE_ATTRIBUTE_READONLY);
        }
        EXPECT_EQ(file::DeleteW(name, c.options), c.ok) << U8(name);
        EXPECT_EQ(!ScratchFolder::Exists(name), c.gone) << U8(name);
    }
    EXPECT_FALSE(file::DeleteW(String()));
}

TEST_F(FileOpsTest, DeleteToTheRecycleBin) {
    wchar_t unique[64];
    // Process id and tick count keep the name apart from files left in the bin by earlier runs,
    // since the trashed copy is looked up by this very name.
    wsprintfW(unique, L"kh-recycled-%lu-%lu.txt", GetCurrentProcessId(), GetTickCount());
    String name = scratch_.Write(unique, "bin");
    ASSERT_TRUE(file::DeleteW(name, kDeleteToRecycleBin));
    EXPECT_FALSE(ScratchFolder::Exists(name));
    // Wine keeps its bin in the desktop's trash, XDG_DATA_HOME/Trash, which
    // scripts/wine-common points into the build tree.
    wchar_t xdg[MAX_PATH];
    // Where the variable is not set, the test ends with the check that the file has left its
    // folder.
    if (GetEnvironmentVariableW(L"XDG_DATA_HOME", xdg, MAX_PATH)) {
        std::wstring trash = std::wstring(L"Z:") + xdg + L"/Trash/";
        for (auto& c : trash) {
            if (c == L'/') c = L'\\';
        }
        // A desktop trash keeps the content under files and a matching .trashinfo record under
        // info, so both are removed to leave no half entry.
        std::wstring trashed = trash + L"files\\" + unique;
        EXPECT_EQ(ScratchFolder::Read(String(trashed.c_str())), "bin");
        DeleteFileW(trashed.c_str());
        DeleteFileW((trash + L"info\\" + unique + L".trashinfo").c_str());
    }
}

TEST_F(FileOpsTest, RestartTimeDeleteAndMoveArePending) {
    // Declared ahead of the operations so that its copy of the list predates them. The destructor
    // restores it even when an ASSERT leaves the test early.
    PendingListGuard guard;
    String doomed = scratch_.Write(L"doomed.txt", "x");
    SetLastError(0);
    ASSERT_TRUE(file::DeleteW(doomed, kDeleteAtRestart));
    EXPECT_TRUE(ScratchFolder::Exists(doomed));

    String source = scratch_.Write(L"new.dll", "new");
    String target = scratch_.Write(L"in-use.dll", "old");
    // Clears the code so that the ERROR_BUSY checked below must come from this move.
    SetLastError(0);
    ASSERT_TRUE(file::MoveW(source, target, kMoveAtRestart));
    // The move returns true although nothing has moved yet; ERROR_BUSY is how a caller learns that
    // it waits for a restart.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BUSY);
    EXPECT_EQ(ScratchFolder::Read(target), "old");

    auto pending = PendingRenames();
    bool deleteFound = false, moveFound = false;
    // The list may hold entries of other programs, so it is searched, not compared as a whole. A
    // pending delete is a pair with an empty target, and names are compared without regard to
    // case.
    for (auto& p : pending) {
        deleteFound |= _wcsicmp(p.first.c_str(), doomed.WStr()) == 0 && p.second.empty();
        moveFound |= _wcsicmp(p.first.c_str(), source.WStr()) == 0 &&
                     _wcsicmp(p.second.c_str(), target.WStr()) == 0;
    }
    EXPECT_TRUE(deleteFound);
    EXPECT_TRUE(moveFound);
}

TEST_F(FileOpsTest, MoveOptions) {
    // Without options an existing target is replaced, even a read-only one (t2 and t6). t4 is
    // refused because a target exists at all, t5 because it is read-only, and the error codes tell
    // the two apart.
    struct Case {
        const wchar_t* target;
        const char* targetContent;  // null: no target file
        bool targetReadOnly;
        uint32_t options;
        bool ok;
        DWORD error;                // checked when the move fails
        const wchar_t* landed;      // where the source's content ends up
    } cases[] = {
        {L"t1.txt", nullptr, false, 0, true, 0, L"t1.txt"},
        {L"t2.txt", "old", false, 0, true, 0, L"t2.txt"},
        {L"t3.txt", nullptr, false, kMoveTargetMustExist, false, ERROR_FILE_NOT_FOUND, nullptr},
        {L"t4.txt", "old", false, kMoveFailIfExists, false, ERROR_FILE_EXISTS, nullptr},
        {L"t5.txt", "old", true, kMoveFailIfReadOnly, false, ERROR_ACCESS_DENIED, nullptr},
        {L"t6.txt", "old", true, 0, true, 0, L"t6.txt"},
        {L"sub\\deeper\\t7.txt", nullptr, false, kMoveCreateFolder, true, 0,
         L"sub\\deeper\\t7.txt"},
    };
    for (const Case& c : cases) {
        // Written anew in each round, because a successful move takes the source away.
        String source = scratch_.Write(L"source.txt", "moved");
        String target = c.targetContent ? scratch_.Write(c.target, c.targetContent)
                                        : scratch_.Path(c.target);
        if (c.targetReadOnly) {
            SetFileAttributesW(target.WStr(), FILE_ATTRIBUTE_READONLY);
        }
        bool ok = file::MoveW(source, target, c.options);
        EXPECT_EQ(ok, c.ok) << U8(target);
        if (!ok) {
            EXPECT_EQ(GetLastError(), c.error) << U8(target);
            // A refused move must not cost the caller the source.
            EXPECT_TRUE(ScratchFolder::Exists(source));
        } else {
            EXPECT_FALSE(ScratchFolder::Exists(source));
            EXPECT_EQ(ScratchFolder::Read(scratch_.Path(c.landed)), "moved");
        }
        // Leaves no read-only file behind in the scratch folder. Where the target does not exist,
        // as for t3, the call just fails.
        SetFileAttributesW(target.WStr(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(FileOpsTest, MoveTargetForms) {
    String source = scratch_.Write(L"from\\name.txt", "x");
    CreateDirectoryW(scratch_.Path(L"into").WStr(), nullptr);
    // The target names a folder, and the source's own name is added to it: from\name.txt ends up
    // as into\name.txt.
    ASSERT_TRUE(file::MoveW(source, scratch_.Path(L"into"), kMoveIntoFolder));
    EXPECT_TRUE(ScratchFolder::Exists(scratch_.Path(L"into\\name.txt")));

    source = scratch_.Path(L"into\\name.txt");
    // A relative target is completed from the source's folder, not the current directory:
    // into\..\renamed.txt is renamed.txt in the scratch folder.
    ASSERT_TRUE(file::MoveW(source, W("..\\renamed.txt"), kMoveCompleteTarget));
    EXPECT_TRUE(ScratchFolder::Exists(scratch_.Path(L"renamed.txt")));

    String same = scratch_.Path(L"renamed.txt");
    // Moving a file onto itself succeeds and must keep the file, which is used again below.
    EXPECT_TRUE(file::MoveW(same, same));
    EXPECT_FALSE(file::MoveW(scratch_.Path(L"ghost.txt"), scratch_.Path(L"x.txt")));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // A change of case only is a rename of the same file, not a replacement.
    ASSERT_TRUE(file::MoveW(same, scratch_.Path(L"RENAMED.txt")));
    // Where names ignore case, deleting the target first would have deleted the source, so the
    // file has to be here still.
    EXPECT_TRUE(ScratchFolder::Exists(scratch_.Path(L"RENAMED.txt")));
}

TEST_F(FileOpsTest, TemporaryNames) {
    String folder = scratch_.Path();
    String plain = file::TempNameW(folder, String());
    EXPECT_EQ(U8(path::FolderW(plain)), U8(folder));
    EXPECT_TRUE(path::NameW(plain).StartsWithIW(L"FRT"));
    // The name is reserved by creating the file, so nobody else can be given it in the meantime.
    EXPECT_TRUE(ScratchFolder::Exists(plain));

    String log = file::TempNameW(folder, W("log"));
    EXPECT_TRUE(log.EndsWithIW(L".log"));
    EXPECT_TRUE(ScratchFolder::Exists(log));
    // The name with the wanted extension must not leave a .tmp file of the same stem behind.
    EXPECT_FALSE(ScratchFolder::Exists(path::ReplaceExtensionW(log, W("tmp"))));

    String missing = scratch_.Path(L"no-such-folder");
    EXPECT_TRUE(file::TempNameW(missing, String(), kTempNameOnlyInFolder).IsEmpty());
    // Without kTempNameOnlyInFolder a missing folder leads to a name elsewhere. That file lies
    // outside the scratch folder, so the test deletes it by hand.
    String fallback = file::TempNameW(missing, String());
    EXPECT_FALSE(fallback.IsEmpty());
    DeleteFileW(fallback.WStr());

    String bat = file::TempFileWithExtensionW(W("bat"));
    EXPECT_TRUE(bat.EndsWithIW(L".bat"));
    EXPECT_TRUE(ScratchFolder::Exists(bat));
    DeleteFileW(bat.WStr());
}

} // namespace

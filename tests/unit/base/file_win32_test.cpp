/*
 * Tests File on real files: the code Open returns for each kind of failure, sharing and retries,
 * error texts, memory mode, positions, temporary names and time stamps. Locks that another program
 * would hold come from FileHolder, which runs a helper process and waits until it reports that it
 * has the file. The retry timing is shared by all File objects, so the fixture resets it after
 * each test.
 */
#include "base/file.h"
#include "base/path.h"

#include "tests/unit/base/path_test_util.h"
#include "tests/unit/base/scratch_folder_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>

namespace {

// Runs tests/support's file_holder.exe (built beside this program), which
// holds a file open exclusively, as another application would.
class FileHolder {
  public:
    // Returns once the helper has signalled that it holds the file, has exited, or 20 seconds have
    // passed. Callers must check holding() before they rely on the lock.
    FileHolder(const String& file, int holdMs) {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring exe(self);
        // Cuts the program's own name but keeps the backslash, so the helper's name can be
        // appended to the folder.
        exe.resize(exe.rfind(L'\\') + 1);
        exe += L"file_holder.exe";
        wchar_t eventName[64];
        wsprintfW(eventName, L"kh-holder-%lu-%lu", GetCurrentProcessId(), GetTickCount());
        // Created before the helper starts, so that the event exists when the helper looks for its
        // name. It is manual-reset and starts unsignalled.
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName);
        // CreateProcessW may write to its command line, so this has to be a buffer and not a
        // constant.
        wchar_t line[1024];
        wsprintfW(line, L"\"%s\" \"%s\" %s %d", exe.c_str(), file.WStr(), eventName, holdMs);
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (CreateProcessW(exe.c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                           &pi)) {
            process_ = pi.hProcess;
            CloseHandle(pi.hThread);
            HANDLE both[2] = {ready, process_};
            // Waiting on the process too ends the wait at once if the helper dies early. The event
            // is entry 0, so an exit without a signal gives WAIT_OBJECT_0 + 1 and holding_ stays
            // false.
            holding_ = WaitForMultipleObjects(2, both, FALSE, 20000) == WAIT_OBJECT_0;
        }
        CloseHandle(ready);
    }
    ~FileHolder() {
        // Null when the helper could not be started.
        if (process_) {
            TerminateProcess(process_, 9);
            // TerminateProcess returns before the process is gone, so the wait makes sure that the
            // file is released. The holder is a local of the test and goes before the fixture's
            // scratch folder does.
            WaitForSingleObject(process_, 10000);
            CloseHandle(process_);
        }
    }
    bool holding() const { return holding_; }
    void WaitForExit() { WaitForSingleObject(process_, 20000); }

  private:
    HANDLE process_ = nullptr;
    bool holding_ = false;
};

class FileTest : public ::testing::Test {
  protected:
    // RetryTiming() hands out a reference to the shared settings; without this reset a delay set
    // by one test would carry over to the next.
    void TearDown() override { File::RetryTiming() = FileRetryTiming(); }
    ScratchFolder scratch_;
};

TEST_F(FileTest, OpenReturnsTheCodeOfTheFailure) {
    String existing = scratch_.Write(L"there.txt", "x");
    String readOnly = scratch_.Write(L"ro.txt", "x");
    SetFileAttributesW(readOnly.WStr(), FILE_ATTRIBUTE_READONLY);
    std::wstring missingDrive = MissingDrive() + L"\\x.txt";
    // The same file can give different codes depending on the options: readOnly fails when write
    // access is wanted but opens with kOpenNoWrite. A missing file, folder and drive each have a
    // code of their own.
    struct Case {
        String name;
        uint32_t options;
        int code;
        DWORD lastError;  // 0: not checked
    } cases[] = {
        {existing, kOpenExisting, kFileOk, 0},
        {scratch_.Path(L"none.txt"), kOpenExisting, kFileNotFound, ERROR_FILE_NOT_FOUND},
        {scratch_.Path(L"no\\none.txt"), kOpenExisting, kFileDirectoryMissing, 0},
        {String(missingDrive.c_str()), kOpenExisting, kFileNoSuchDrive, 0},
        {String(missingDrive.c_str()), kCreateAlways, kFileNoSuchDrive, 0},
        {String(), kOpenExisting, kFileInvalidName, ERROR_INVALID_NAME},
        {existing, kCreateNew, kFileExists, ERROR_FILE_EXISTS},
        {readOnly, kOpenExisting, kFileReadOnly, ERROR_ACCESS_DENIED},
        {readOnly, kOpenExisting | kOpenNoWrite, kFileOk, 0},
        {scratch_.Path(), kOpenExisting | kOpenNoWrite, kFileAccessDenied, ERROR_ACCESS_DENIED},
    };
    // Wine keeps read-only as the Unix write bit, which root does not obey.
    HANDLE probe = CreateFileW(readOnly.WStr(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    // If the plain write open succeeds, the attribute has no effect for this user, and the case
    // that expects kFileReadOnly is skipped.
    bool readOnlyEnforced = probe == INVALID_HANDLE_VALUE;
    if (!readOnlyEnforced) {
        CloseHandle(probe);
    }
    for (const Case& c : cases) {
        if (c.code == kFileReadOnly && !readOnlyEnforced) {
            continue;
        }
        File f;
        // The names here are wide strings, so kOpenWideName is added to the options of every case.
        EXPECT_EQ(f.Open(c.name, c.options | kOpenWideName), c.code) << U8(c.name);
        if (c.lastError) {
            EXPECT_EQ(GetLastError(), c.lastError) << U8(c.name);
        }
        EXPECT_EQ(f.IsOpen(), c.code == kFileOk);
    }
    SetFileAttributesW(readOnly.WStr(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileTest, AFileHeldByAnotherProcessIsLockedAfterTheRetries) {
    String held = scratch_.Write(L"held.txt", "x");
    // A minute is far longer than the retries last, so the lock cannot end while Open is still
    // trying.
    FileHolder holder(held, 60000);
    ASSERT_TRUE(holder.holding());

    File f;
    DWORD start = GetTickCount();
    EXPECT_EQ(f.Open(held, kOpenExisting | kOpenWideName), kFileLocked);
    // The 20 ms of slack allow for the coarse steps of GetTickCount, so 380 ms are enough.
    EXPECT_GE(GetTickCount() - start, 4 * 100u - 20);  // four waits of 100 ms
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(scratch_.Exists(held));

    File quick;
    // Options that cut the retries short must still report the same code.
    EXPECT_EQ(quick.Open(held, kOpenExisting | kOpenNoSharingRetry | kOpenWideName), kFileLocked);
    EXPECT_EQ(quick.Open(held, kOpenExisting | kOpenRetryOnce | kOpenWideName), kFileLocked);
}

TEST_F(FileTest, TheRetriesOutwaitAShortLock) {
    String held = scratch_.Write(L"brief.txt", "x");
    FileHolder holder(held, 300);
    ASSERT_TRUE(holder.holding());
    // One wait of 1000 ms already outlasts the 300 ms lock, so the next try finds the file free.
    File::RetryTiming().sharingDelayMs = 1000;
    File f;
    EXPECT_EQ(f.Open(held, kOpenExisting | kOpenWideName), kFileOk);
}

TEST_F(FileTest, ReadAndWriteFailuresSayWhy) {
    String name = scratch_.Write(L"twenty.bin", "0123456789abcdefghij");
    char buffer[32];
    // The file has 20 bytes, so 10 bytes from position 15 would end at 25 and Read fails as a
    // whole. A negative size, a null buffer, missing access and a file that is not open each have
    // a text of their own, and the first two are worded differently by Read and ReadUpTo or Write.
    struct Case {
        uint32_t options;  // 0xFFFFFFFF: not opened
        int op;            // 0 read, 1 read up to, 2 write
        int seek;
        int size;
        bool nullBuffer;
        const char* text;
    } cases[] = {
        {kOpenExisting, 0, 15, 10, false, "Read past end of file"},
        {kOpenExisting | kOpenInMemory, 0, 15, 10, false, "Read past end of file"},
        {kOpenExisting, 0, 0, -1, false, "Illegal block size -1"},
        {kOpenExisting, 0, 0, 4, true, "read(NULL)"},
        {kOpenExisting | kOpenNoRead, 0, 0, 4, false, "Read access denied"},
        {0xFFFFFFFF, 0, 0, 4, false, "File not open"},
        {kOpenExisting, 1, 0, 0, false, "Illegal block size 0"},
        {kOpenExisting, 1, 0, 4, true, "NULL block pointer"},
        {kOpenExisting, 2, 0, -3, false, "Illegal block size"},
        {kOpenExisting | kOpenNoWrite, 2, 0, 4, false, "Write access denied"},
        {kOpenExisting | kOpenNoWrite | kOpenInMemory, 2, 0, 4, false, "Write access denied"},
    };
    for (const Case& c : cases) {
        File f;
        if (c.options != 0xFFFFFFFF) {
            ASSERT_EQ(f.Open(name, c.options | kOpenWideName), kFileOk);
            f.Seek(c.seek);
        }
        void* p = c.nullBuffer ? nullptr : buffer;
        // ReadUpTo returns a count of bytes, so its success is a count above 0.
        bool ok = c.op == 0 ? f.Read(p, c.size) : c.op == 1 ? f.ReadUpTo(p, c.size) > 0
                                                            : f.Write(p, c.size);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(Bytes(f.LastErrorText()), c.text);
    }
    File f;
    ASSERT_EQ(f.Open(name, kOpenExisting | kOpenWideName), kFileOk);
    // Read accepts a size of 0 as nothing to do, while ReadUpTo reports it as an illegal block
    // size in the table above.
    EXPECT_TRUE(f.Read(buffer, 0));
    f.Seek(15);
    // ReadUpTo stops at the end of the file: of the 10 bytes asked for from position 15, 5 are
    // left.
    EXPECT_EQ(f.ReadUpTo(buffer, 10), 5);
    EXPECT_EQ(std::string(buffer, 5), "fghij");
}

TEST_F(FileTest, MemoryModeWritesTheImageBackOnClose) {
    String name = scratch_.Write(L"memory.txt", "hello world, long tail");
    File f;
    // kOpenShareRead lets ScratchFolder::Read look at the file on disk while f still has it open.
    ASSERT_EQ(f.Open(name, kOpenExisting | kOpenInMemory | kOpenShareRead | kOpenWideName),
              kFileOk);
    EXPECT_TRUE(f.InMemory());
    EXPECT_EQ(f.Size(), 22);
    char word[5];
    ASSERT_TRUE(f.Read(word, 5));
    EXPECT_EQ(std::string(word, 5), "hello");
    ASSERT_TRUE(f.Seek(6));
    ASSERT_TRUE(f.Write("earth", 5));
    // Writing 5 bytes from position 6 leaves the position at 11, and cutting there drops ", long
    // tail" from the image.
    ASSERT_TRUE(f.SetEndOfFile());
    EXPECT_TRUE(f.Modified());
    // Untouched on disk until the close writes the image back.
    EXPECT_EQ(ScratchFolder::Read(name), "hello world, long tail");
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(ScratchFolder::Read(name), "hello earth");

    ASSERT_EQ(f.Open(name, kOpenExisting | kOpenInMemory | kOpenWideName), kFileOk);
    // The image must be able to grow: one byte written at position 11 makes 12.
    ASSERT_TRUE(f.SeekFromEnd(0));
    ASSERT_TRUE(f.Write("!", 1));
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(ScratchFolder::Read(name), "hello earth!");
}

TEST_F(FileTest, PositionsSizesAndRanges) {
    String name = scratch_.Write(L"pos.txt", "0123456789");
    File f;
    ASSERT_EQ(f.Open(name, kOpenExisting | kOpenWideName), kFileOk);
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(f.Size64(), 10);
    ASSERT_TRUE(f.Seek(3));
    // A saved position serves one restore: the first goes back from 7 to 3, the second finds
    // nothing saved and fails.
    f.SavePosition();
    ASSERT_TRUE(f.SeekRelative(4));
    EXPECT_EQ(f.Tell(), 7);
    EXPECT_TRUE(f.PositionInside());
    ASSERT_TRUE(f.RestorePosition());
    EXPECT_EQ(f.Tell(), 3);
    EXPECT_FALSE(f.RestorePosition());
    ASSERT_TRUE(f.SeekFromEnd(0));
    // The position just behind the last byte, 10 here, does not count as inside.
    EXPECT_FALSE(f.PositionInside());
    String range;
    // The arguments are a start and a length: 3 bytes from offset 2.
    ASSERT_TRUE(f.ReadRange(2, 3, range));
    EXPECT_EQ(Bytes(range), "234");
    String all;
    // Reads from the start of the file wherever the position was before.
    ASSERT_TRUE(f.ReadAll(all));
    EXPECT_EQ(Bytes(all), "0123456789");
    // Replaces the content as a whole: 3 bytes must not leave the other 7 of the old 10 behind.
    ASSERT_TRUE(f.WriteAll(String("abc")));
    f.Close();
    EXPECT_EQ(ScratchFolder::Read(name), "abc");

    // The write that follows goes to the end without a seek, so "abc" is kept.
    ASSERT_EQ(f.Open(name, kOpenAlways | kOpenAppend | kOpenWideName), kFileOk);
    ASSERT_TRUE(f.Write(String("def")));
    f.Close();
    EXPECT_EQ(ScratchFolder::Read(name), "abcdef");

    // The code tells whether the open worked, although the file is closed again by the time the
    // call returns.
    EXPECT_EQ(f.Open(name, kOpenExisting | kOpenCloseAfter | kOpenWideName), kFileOk);
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(FileTest, SharingOptions) {
    String name = scratch_.Write(L"share.txt", "x");
    // A conflict should show at once, so waiting for the other handle to close is turned off.
    const uint32_t fast = kOpenExisting | kOpenNoSharingRetry | kOpenWideName;
    // The second open runs while the first is still in place. Windows wants each side to share the
    // access the other has, so a first open that shares nothing locks out even a second one that
    // just reads.
    struct Case {
        uint32_t first;
        uint32_t second;
        int code;
    } cases[] = {
        {kOpenNoWrite | kOpenShareRead, kOpenNoWrite | kOpenShareRead, kFileOk},
        // A read-only open that shares reading shares writing too.
        {kOpenNoWrite | kOpenShareRead, kOpenNoRead | kOpenShareRead | kOpenShareWrite, kFileOk},
        {kOpenNoWrite, kOpenNoWrite | kOpenShareRead, kFileLocked},
        // A write-only open that shares writing shares reading too.
        {kOpenNoRead | kOpenShareWrite, kOpenNoWrite | kOpenShareRead | kOpenShareWrite, kFileOk},
    };
    for (const Case& c : cases) {
        File a, b;
        ASSERT_EQ(a.Open(name, fast | c.first), kFileOk);
        EXPECT_EQ(b.Open(name, fast | c.second), c.code) << std::hex << c.first << " " << c.second;
    }
}

TEST_F(FileTest, TemporaryNameForms) {
    String folder = scratch_.Path();
    String beside = scratch_.Path(L"any.txt");
    String temp;
    {
        wchar_t buffer[MAX_PATH];
        GetTempPathW(MAX_PATH, buffer);
        temp = String(buffer);
        // GetTempPathW ends its result with a backslash, while the folder it is compared with has
        // none.
        temp.RemoveTrailingCharW('\\');
    }
    // What the name stands for depends on the form: nothing, a folder, a path whose folder is
    // used, an extension, or a file name within the temporary folder.
    struct Case {
        uint32_t form;
        String name;
        String folder;
        const char* extension;  // null: not checked
    } cases[] = {
        {kNameNewTemp, String(), temp, ".tmp"},
        {kNameNewTempInFolder, folder, folder, ".tmp"},
        {kNameNewTempBesidePath, beside, folder, ".tmp"},
        {kNameNewTempWithExtension, W("log"), temp, ".log"},
        {kNameInTemp, W("kh-named-test.txt"), temp, ".txt"},
    };
    for (const Case& c : cases) {
        File f;
        ASSERT_EQ(f.Open(c.name, c.form | kOpenWideName), kFileOk) << std::hex << c.form;
        String made = f.NameW();
        EXPECT_EQ(U8(path::FolderW(made)), U8(c.folder));
        EXPECT_TRUE(made.EndsWithIW(W(c.extension).WStr())) << U8(made);
        ASSERT_TRUE(f.Write("data", 4));
        f.Close();
        EXPECT_EQ(ScratchFolder::Read(made), "data");
        // Several forms put the file into the system's temporary folder, outside the scratch
        // folder, so each file is deleted by hand.
        DeleteFileW(made.WStr());
    }
}

TEST_F(FileTest, LastWriteTimeIsStampedAfterTheData) {
    String name = scratch_.Path(L"stamp.txt");
    File f;
    ASSERT_EQ(f.Open(name, kCreateAlways | kOpenWideName), kFileOk);
    ASSERT_TRUE(f.Write("data", 4));
    const uint64_t stamp = 130000000000000000ull;  // 2012-12-13
    ASSERT_TRUE(f.SetLastWriteTime(stamp));
    // File times count in steps of 100 ns, so 10000000 is one second. A creation time that differs
    // shows that the two stamps are not mixed up.
    ASSERT_TRUE(f.SetCreationTime(stamp - 10000000));
    f.Close();
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(name.WStr(), GetFileExInfoStandard, &data));
    // The time comes as two 32-bit halves. The cast must come before the shift, since shifting a
    // 32-bit value by 32 is undefined.
    EXPECT_EQ(((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) |
                  data.ftLastWriteTime.dwLowDateTime,
              stamp);
}

// Stands in for the fatal display, so that the message reaches stderr, where the death test looks
// for it.
void FatalToStderr(const char* text) {
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
}

TEST_F(FileTest, ARequiredFileThatFailsEndsTheProgram) {
    String missing = scratch_.Path(L"required.dat");
    // The block runs in a child process, so the exit and the changed fatal display do not touch
    // the test program itself.
    EXPECT_EXIT(
        {
            SetFatalDisplay(FatalToStderr);
            File f;
            f.OpenRequired(path::WideToNarrow(missing), kOpenExisting);
        },
        ::testing::ExitedWithCode(1), "Failed to open required file:");
}

} // namespace

#include "base/folder_listing.h"

#include "base/file_ops.h"
#include "base/path.h"

#include "tests/unit/base/path_test_util.h"
#include "tests/unit/base/scratch_folder_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

class FolderListingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sizes 5, 1, 3, 7 and 2 make the totals telling: the three .txt files give 5 + 3 + 7
        // = 15.
        scratch_.Write(L"a.txt", "12345");
        scratch_.Write(L"b.log", "1");
        scratch_.Write(L"sub\\c.txt", "123");
        scratch_.Write(L"sub\\deep\\d.txt", "1234567");
        scratch_.Write(L"sub\\Thumbs.db", "tt");
    }

    // The names listed, relative to the scratch folder, sorted.
    std::set<std::string> Names(const Vector<FileInfo>& list) {
        // A set leaves the order of the listing out of the comparison and merges repeated names.
        std::set<std::string> names;
        std::string root = U8(scratch_.Path()) + "\\";
        for (const FileInfo& info : list) {
            std::string name = U8(info.name);
            names.insert(name.rfind(root, 0) == 0 ? name.substr(root.size()) : name);
        }
        return names;
    }

    std::string Spec(const char* relative) { return U8(scratch_.Path()) + "\\" + relative; }

    ScratchFolder scratch_;
};

TEST_F(FolderListingTest, OptionsChooseWhatIsListed) {
    struct Case {
        // A /S at the end acts like kListRecurse. A closing backslash names the folder itself, so
        // "sub\" lists sub and not its content.
        const char* spec;
        uint32_t options;
        std::set<std::string> names;
        // Bytes of the listed files. Folders add nothing: "*" with kListFolders lists sub too, yet
        // the total stays 5 + 1 = 6.
        int64_t total;
    } cases[] = {
        {"*.txt", 0, {"a.txt"}, 5},
        {"*.*", 0, {"a.txt", "b.log"}, 6},
        {"*", kListFolders, {"a.txt", "b.log", "sub"}, 6},
        {"*", kListFoldersOnly, {"sub"}, 0},
        {"*.txt", kListRecurse, {"a.txt", "sub\\c.txt", "sub\\deep\\d.txt"}, 15},
        {"*.txt /S", 0, {"a.txt", "sub\\c.txt", "sub\\deep\\d.txt"}, 15},
        {"*.txt", kListRecurse | kListBareNames, {"a.txt", "c.txt", "d.txt"}, 15},
        {"sub\\*", 0, {"sub\\c.txt", "sub\\Thumbs.db"}, 5},
        {"sub\\*", kListSkipShellFiles, {"sub\\c.txt"}, 3},
        {"sub\\", kListFolders, {"sub"}, 0},
        {"none\\*.txt", kListRecurse, {}, 0},
    };
    for (const Case& c : cases) {
        Vector<FileInfo> list;
        // Without kListAppend the old entries must go, also when nothing matches, as with
        // none\*.txt.
        list.AddNew().name = W("stale");
        int64_t total = ListFolderW(W(Spec(c.spec).c_str()), list, c.options);
        EXPECT_EQ(Names(list), c.names) << c.spec;
        EXPECT_EQ(total, c.total) << c.spec;
    }
}

TEST_F(FolderListingTest, EntriesCarrySizeTimesAndAppend) {
    Vector<FileInfo> list;
    ListFolderW(W(Spec("a.txt").c_str()), list, 0);
    ASSERT_EQ(list.Count(), 1);
    // This refers into the list, so it is read only before the next listing changes that list.
    const FileInfo& a = list[0];
    EXPECT_EQ(a.Size(), 5u);
    EXPECT_FALSE(a.IsFolder());
    EXPECT_GE(a.lastWriteTime.year, 2020);
    EXPECT_TRUE(a.lastWriteTime.HasTime());
    SYSTEMTIME now;
    // GetSystemTime gives UTC, so the write time is compared with the UTC year.
    GetSystemTime(&now);
    EXPECT_EQ(a.lastWriteTime.year, now.wYear);

    ListFolderW(W(Spec("b.log").c_str()), list, kListAppend);
    EXPECT_EQ(Names(list), (std::set<std::string>{"a.txt", "b.log"}));

    Vector<FileInfo> narrow;
    // The narrow twin takes a byte string and fills the entries with byte strings.
    ListFolder(path::WideToNarrow(W(Spec("*.log").c_str())), narrow, kListBareNames);
    ASSERT_EQ(narrow.Count(), 1);
    EXPECT_EQ(Bytes(narrow[0].name), "b.log");
}

TEST_F(FolderListingTest, AFolderWithOnlyThumbsDbListsNothing) {
    ScratchFolder only;
    only.Write(L"thumbs.db", "t");
    Vector<FileInfo> list;
    String spec = only.Path(L"*");
    // The name is matched without regard to case: the fixture's file is Thumbs.db, this one
    // thumbs.db. Its one byte stays out of the total.
    EXPECT_EQ(ListFolderW(spec, list, kListSkipShellFiles), 0);
    EXPECT_EQ(list.Count(), 0);
}

// Answers false on entry number n. With n = 2 the first call leaves 1 and goes on, and the second
// leaves 0 and stops.
class StopAfter : public FolderListingOwner {
  public:
    explicit StopAfter(int n) : left_(n) {}
    bool OnEntry(const FileInfo&) override { return --left_ > 0; }

  private:
    int left_;
};

TEST_F(FolderListingTest, TheOwnerCanStopTheListing) {
    Vector<FileInfo> list;
    StopAfter owner(2);
    // Cleared first so that the error code checked below cannot be a leftover.
    SetLastError(0);
    EXPECT_EQ(ListFolderW(W(Spec("*.txt").c_str()), list, kListRecurse, &owner), kListAborted);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_REQUEST_ABORTED);
    // Three files match, but the listing ends at the second. That entry is already in the list
    // when the owner refuses to go on.
    EXPECT_EQ(list.Count(), 2);
}

// A name with a lone surrogate beside the name with U+FFFD in its place: the
// narrow name a listing gives deletes the file it names, never its twin.
TEST(FolderListingNames, ALoneSurrogateNamesItsOwnFile) {
    ScratchFolder scratch;
    const wchar_t lone[] = {L'a', 0xD800, L'.', L't', L'x', L't', 0};
    const String surrogate = scratch.Write(lone, "lone");
    const String twin = scratch.Write(L"a\uFFFD.txt", "twin");
    // Wine keeps names as UTF-8 on the host and refuses such a name; NTFS
    // takes it.
    if (!ScratchFolder::Exists(surrogate)) GTEST_SKIP() << "the file system refuses lone surrogates";
    ASSERT_TRUE(ScratchFolder::Exists(twin));
    Vector<FileInfo> list;
    String spec = path::WideToNarrow(scratch.Path(lone));
    ListFolder(spec, list, kListNoMessages);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(path::NarrowToWide(list[0].name) == surrogate);
    EXPECT_TRUE(file::Delete(list[0].name));
    EXPECT_FALSE(ScratchFolder::Exists(surrogate));
    EXPECT_EQ(ScratchFolder::Read(twin), "twin");
}

} // namespace

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/unit/records/records_test_support.h"
#include "actions/deletion.h"
#include "base/path.h"
#include "records/install_log.h"

namespace {

String Text(const wchar_t* text) { return String((const wchar16*)text); }

TEST(PendingOperations, EntriesForFilesOfThisRunLeaveTheList) {
    PendingOperationsGuard guard;
    ScratchFolder scratch;
    String staged = scratch.Path(L"staged.tmp");
    WriteFileBytes(staged, "old", 3);
    String prefix(L"\\??\\");
    String folder = scratch.Path();
    // Builds one list entry inside the scratch folder. The "!" mark before the path belongs to the
    // target of a move, and a source has none.
    auto entry = [&](const wchar_t* mark, const wchar_t* name) {
        String text(mark);
        text.AppendW(prefix.WStr());
        text.AppendW(folder.WStr());
        text.AppendCharW('\\');
        text.AppendW((const wchar16*)name);
        return text;
    };
    // Eleven texts make six pairs, the last with its target missing. Pairs one, three and five
    // must go: a move onto an installed file, a deletion of one, and a deletion with no source.
    Vector<String> texts;
    texts.Add(entry(L"", L"staged.tmp"));      // a move onto a file this run wrote
    texts.Add(entry(L"!", L"Installed.DLL"));
    texts.Add(entry(L"", L"other.tmp"));       // a move onto someone else's file
    texts.Add(entry(L"!", L"other.dll"));
    texts.Add(entry(L"", L"again.dll"));       // a deletion of a file this run wrote
    texts.Add(String());
    texts.Add(entry(L"", L"unrelated.dll"));   // a deletion of someone else's file
    texts.Add(String());
    texts.Add(String());                       // a deletion without a source
    texts.Add(String());
    texts.Add(entry(L"", L"lonely.dll"));      // odd count: as if an empty target followed
    SetPendingOperationTexts(texts);

    Vector<String> installed;
    String installedDll = Narrow(scratch.Path(L"installed.dll"));
    String againDll = Narrow(scratch.Path(L"again.dll"));
    installedDll.ToLowerAscii();
    againDll.ToLowerAscii();
    installed.Add(installedDll);
    installed.Add(againDll);

    CloseInstallLog();
    ASSERT_TRUE(OpenInstallLog());
    CleanPendingOperations(installed, true);
    // The log opens with a blank line and then has one line for each removed pair. A move is named
    // by its target and a deletion by its source.
    String expected("\r\n");
    expected.AppendFormat("File \"%s\" was removed from the list of pending moves.\r\n", installedDll.CStr());
    expected.AppendFormat("File \"%s\" was removed from the list of pending deletions.\r\n", againDll.CStr());
    expected.Append("File \"\" was removed from the list of pending deletions.\r\n");
    EXPECT_EQ(std::string(expected.CStr()), std::string(RunningLogText().CStr()));
    CloseInstallLog();

    Vector<String> left = PendingOperationTexts();
    // Three removed pairs take six of the eleven texts and leave five. The lonely last source gets
    // the empty target it lacked, which makes six.
    ASSERT_EQ(6, left.Count());
    EXPECT_TRUE(left[0] == texts[2]);
    EXPECT_TRUE(left[1] == texts[3]);
    EXPECT_TRUE(left[2] == texts[6]);
    EXPECT_TRUE(left[3].IsEmpty());
    EXPECT_TRUE(left[4] == texts[10]);
    EXPECT_TRUE(left[5].IsEmpty());
    EXPECT_FALSE(PathExists(staged)) << "the staged source of a removed move goes to the Recycle Bin";
}

// A folder outside the ANSI code page gives our own paths the "|" + UTF-8
// form; the system's entries are UTF-16 all the same.
TEST(PendingOperations, NonAsciiFoldersMatchWhateverTheirNarrowForm) {
    const wchar_t* folders[] = {L"Caf\u00e9", L"\u65e5\u672c\u8a9e \u30bd\u30d5\u30c8",
                                L"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"};
    for (const wchar_t* name : folders) {
        PendingOperationsGuard guard;
        String folder(L"\\??\\C:\\");
        folder.AppendW((const wchar16*)name);
        String deletion(folder);
        deletion.AppendW(L"\\Tool.DLL");
        Vector<String> texts;
        texts.Add(deletion);
        texts.Add(String());
        SetPendingOperationTexts(texts);

        String written(L"C:\\");
        written.AppendW((const wchar16*)name);
        written.AppendW(L"\\tool.dll");
        Vector<String> installed;
        installed.Add(path::WideToNarrow(written));
        CleanPendingOperations(installed, false);
        EXPECT_EQ(0, PendingOperationTexts().Count()) << NarrowForTest(written);
    }
}

TEST(PendingOperations, NothingToRemoveLeavesTheValueAlone) {
    PendingOperationsGuard guard;
    Vector<String> texts;
    texts.Add(Text(L"\\??\\C:\\somewhere\\else.dll"));
    texts.Add(String());
    SetPendingOperationTexts(texts);
    Vector<String> installed;
    // This name is not in the list, so the foreign deletion must come through unchanged, with its
    // empty target.
    installed.Add(String("c:\\mine.dll"));
    CleanPendingOperations(installed, false);
    Vector<String> left = PendingOperationTexts();
    ASSERT_EQ(2, left.Count());
    EXPECT_TRUE(left[0] == texts[0]);
}

TEST(PendingOperations, AMissingValueIsQuietlyIgnored) {
    PendingOperationsGuard guard;
    SetPendingOperationTexts(Vector<String>());
    CloseInstallLog();
    ASSERT_TRUE(OpenInstallLog());
    // Logging is asked for, but with nothing removed even the opening blank line must be left out.
    CleanPendingOperations(Vector<String>(), true);
    EXPECT_TRUE(RunningLogText().IsEmpty());
    CloseInstallLog();
}

}  // namespace

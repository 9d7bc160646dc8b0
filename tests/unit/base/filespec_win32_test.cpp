/*
 * Expands lists of file specifications against real files in a scratch folder and checks the
 * count, the results, the error text, the listener calls and the byte total. The fixture writes
 * four small files before each test, and Relative cuts the scratch path off the results so they
 * compare as short names. Results and errors pile up from call to call, so the tests clear them
 * between steps or pass the options that do it.
 */
#include "base/filespec.h"

#include "base/file_ops.h"

#include "tests/unit/base/path_test_util.h"
#include "tests/unit/base/scratch_folder_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Keeps what the listener is told. ResetLines empties the line numbers but leaves the folders, so
// folders.front() is the first folder reported.
class Lines : public FileSpecListener {
  public:
    void OnFileLine(int line) override { lines.push_back(line); }
    void OnFileFolder(const String& folder) override { folders.push_back(U8(folder)); }
    void ResetLines() override { lines.clear(); }
    std::vector<int> lines;
    std::vector<std::string> folders;
};

class FileSpecTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sizes 5, 1, 2 and 3 let a byte total show which files were counted.
        scratch_.Write(L"a.txt", "12345");
        scratch_.Write(L"b.txt", "1");
        scratch_.Write(L"c.log", "12");
        scratch_.Write(L"sub\\d.txt", "123");
    }
    std::string Root() { return U8(scratch_.Path()); }
    std::vector<std::string> Relative(const Vector<String>& results) {
        std::vector<std::string> out;
        std::string root = Root() + "\\";
        for (const String& r : results) {
            std::string s = U8(r);
            // rfind from position 0 can match only at the start, so this is a prefix test. A
            // result without the root, such as a bare name, passes through whole.
            out.push_back(s.rfind(root, 0) == 0 ? s.substr(root.size()) : s);
        }
        return out;
    }
    ScratchFolder scratch_;
};

TEST_F(FileSpecTest, MissingFilesAreReportedPerLine) {
    Vector<String> results;
    String errors;
    int found = ExpandFileSpecsW(W("C:\\none.txt\r\nC:\\none\\*.txt"), results, String(), &errors,
                                 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(U8(errors),
              "The file \"C:\\none.txt\" on line 1 does not exist.\r\n"
              "The file specification \"C:\\none\\*.txt\" on line 2 does not match any files.\r\n");

    errors.Clear();
    // A text of one line gets its message without the "on line" part.
    ExpandFileSpecsW(W("C:\\none.txt"), results, String(), &errors, 0);
    EXPECT_EQ(U8(errors), "The file \"C:\\none.txt\" does not exist.\r\n");
    errors.Clear();
    // The closing backslash makes this a folder, which has its own message.
    ExpandFileSpecsW(W("C:\\none\\"), results, String(), &errors, kSpecNoLineNumbers);
    EXPECT_EQ(U8(errors), "The folder \"C:\\none\\\" does not exist.\r\n");
    errors.Clear();
    // The quiet option silences the plain missing file as well as the wildcard that matches
    // nothing.
    ExpandFileSpecsW(W("C:\\none.txt\r\nC:\\x\\*.q"), results, String(), &errors,
                     kSpecQuietNoMatch);
    EXPECT_EQ(U8(errors), "");
}

TEST_F(FileSpecTest, RelativeSpecificationsUseTheDefaultOrCurrentFolder) {
    Vector<String> results;
    String errors;
    Lines lines;
    // A semicolon separates two specifications on one line. The comment line yields nothing but
    // still counts as a line.
    int found = ExpandFileSpecsW(W("*.txt;c.log\r\n; a comment\r\nsub\\*.txt"), results,
                                 scratch_.Path(), &errors, kSpecComments | kSpecSortByPath,
                                 &lines);
    EXPECT_EQ(found, 4);
    EXPECT_EQ(U8(errors), "");
    EXPECT_EQ(Relative(results),
              (std::vector<std::string>{"a.txt", "b.txt", "c.log", "sub\\d.txt"}));
    EXPECT_EQ(lines.lines, (std::vector<int>{0, 0, 0, 2}));
    EXPECT_EQ(lines.folders.front(), Root());

    String saved(L"");
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    // The current folder belongs to the whole process, so it is put back before the results are
    // compared.
    SetCurrentDirectoryW(scratch_.Path(L"sub").WStr());
    Vector<String> fromCurrent;
    // With an empty default folder a relative specification is looked up in the current one. The
    // error text may be null.
    EXPECT_EQ(ExpandFileSpecsW(W("*.txt"), fromCurrent, String(), nullptr, 0), 1);
    SetCurrentDirectoryW(current);
    EXPECT_EQ(Relative(fromCurrent), (std::vector<std::string>{"sub\\d.txt"}));
}

TEST_F(FileSpecTest, DuplicatesRecursionAndResultForms) {
    Vector<String> results;
    String errors;
    // The second line names a.txt again in other case. It is dropped as a duplicate, and the
    // message shows the name in lower case, as the file was written.
    std::string line = Root() + "\\*.txt\r\n" + Root() + "\\A.TXT";
    ExpandFileSpecsW(W(line.c_str()), results, String(), &errors, kSpecSortByPath);
    EXPECT_EQ(Relative(results), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(U8(errors), "The file \"" + Root() + "\\a.txt\" occurs more than once.\r\n");

    results.Clear();
    errors.Clear();
    ExpandFileSpecsW(W(line.c_str()), results, String(), &errors, kSpecAllowDuplicates);
    EXPECT_EQ(results.Count(), 3);
    EXPECT_EQ(U8(errors), "");

    results.Clear();
    int64_t total = 0;
    std::string recursive = Root() + "\\*.txt /s";
    // The /s suffix searches subfolders too, so the total is 5 + 1 + 3 = 9. The bare names d, b, a
    // are in descending order.
    ExpandFileSpecsW(W(recursive.c_str()), results, String(), nullptr,
                     kSpecBareNames | kSpecStripExtensions | kSpecSortByName | kSpecDescending,
                     nullptr, &total);
    EXPECT_EQ(Relative(results), (std::vector<std::string>{"d", "b", "a"}));
    EXPECT_EQ(total, 9);
}

TEST_F(FileSpecTest, EmptyTextsAndMissingDefaultFolder) {
    Vector<String> results;
    results.Add(W("kept"));
    String errors(W("old\r\n"));
    // Blanks and line breaks alone count as no specification. The old error text goes, but "kept"
    // stays because clearing results is a separate option.
    ExpandFileSpecsW(W("  \r\n"), results, String(), &errors, kSpecEmptyIsError | kSpecClearErrors);
    EXPECT_EQ(U8(errors), "No files were specified.\r\n");
    EXPECT_EQ(results.Count(), 1);

    errors.Clear();
    String missing = scratch_.Path(L"gone");
    // A missing default folder is reported first and the file after it. The old result is removed
    // even though nothing matches.
    ExpandFileSpecsW(W("x.txt"), results, missing, &errors, kSpecClearResults);
    EXPECT_EQ(results.Count(), 0);
    EXPECT_EQ(U8(errors), "The default path \"" + U8(missing) +
                              "\" does not exist.\r\nThe file \"x.txt\" does not exist.\r\n");
}

} // namespace

#include "base/filespec.h"

#include "base/file_ops.h"
#include "base/folder_listing.h"
#include "base/path.h"

#include <windows.h>

namespace {

// These bits go to ListFolderW unchanged, so each kSpec flag here must have the same value as its
// kList counterpart. Other flags in options are not passed on.
constexpr uint32_t kPassedToListing =
    kSpecFolders | kSpecRecurse | kSpecBareNames | kSpecNoMessages | kSpecSkipShellFiles;

// Builds the key for the duplicate check. Only A to Z are folded, by adding 32 ('A' is 65, 'a' is
// 97), so names that differ in the case of an accented letter count as different files.
String LowerAscii(const String& wide) {
    String out(wide);
    for (int i = 0; i < out.WLen(); i++) {
        wchar16 c = out.AtW(i);
        if (c >= 'A' && c <= 'Z') {
            out.SetAtW(i, (wchar16)(c + 32));
        }
    }
    return out;
}

bool HasWildcard(const String& spec) {
    return spec.FindAnyOfW(L"*?") >= 0;
}

int ComparePathThenName(const String* a, const String* b) {
    int byFolder = path::FolderW(*a).CompareIW(path::FolderW(*b).WStr());
    return byFolder ? byFolder : path::NameW(*a).CompareIW(path::NameW(*b).WStr());
}

int CompareNameThenPath(const String* a, const String* b) {
    int byName = path::NameW(*a).CompareIW(path::NameW(*b).WStr());
    return byName ? byName : path::FolderW(*a).CompareIW(path::FolderW(*b).WStr());
}

int ComparePathThenNameDown(const String* a, const String* b) {
    return -ComparePathThenName(a, b);
}

int CompareNameThenPathDown(const String* a, const String* b) {
    return -CompareNameThenPath(a, b);
}

// Sorts from index first to the end and leaves earlier entries where they are. When both sort
// flags are set the path order wins, and kSpecDescending without a sort flag changes nothing.
void SortResults(Vector<String>& results, int first, uint32_t options) {
    bool down = (options & kSpecDescending) != 0;
    Vector<String>::CompareFn compare;
    if (options & kSpecSortByPath) {
        compare = down ? ComparePathThenNameDown : ComparePathThenName;
    } else if (options & kSpecSortByName) {
        compare = down ? CompareNameThenPathDown : CompareNameThenPath;
    } else {
        return;
    }
    results.Sort(compare, first, results.Count() - first);
}

// The lines of the text; a line break at the very end opens no further line.
void SplitLines(const String& text, Vector<String>& lines) {
    // Blank lines are kept so that an index still matches the line's number in the text. "a",
    // break, "b", break splits into three parts, and the empty third one is dropped below.
    text.SplitW(lines, L"", kSplitAtLineBreak | kSplitKeepEmpty);
    if (lines.Count() > 1 && lines.Last().IsEmpty()) {
        lines.RemoveLast();
    }
}

} // namespace

int ExpandFileSpecsW(const String& text, Vector<String>& results, const String& defaultFolder,
                     String* errors, uint32_t options, FileSpecListener* listener,
                     int64_t* totalSize) {
    if (errors) {
        if (options & kSpecClearErrors) {
            errors->Clear();
        }
        if (!defaultFolder.IsEmpty() && !dir::ExistsW(defaultFolder)) {
            errors->AppendListW(L"The default path \"", defaultFolder.WStr(),
                                L"\" does not exist.\r\n", nullptr);
        }
    }
    String trimmed(text);
    trimmed.TrimW();
    if ((options & kSpecEmptyIsError) && trimmed.IsEmpty()) {
        if (errors) {
            errors->AppendW(L"No files were specified.\r\n");
        }
        return 0;
    }
    if (options & kSpecClearResults) {
        results.Clear();
    }
    if ((options & kSpecResetListener) && listener) {
        listener->ResetLines();
    }
    if (totalSize) {
        *totalSize = 0;
    }
    int first = results.Count();

    String current = dir::CurrentW();
    String base;
    if (defaultFolder.IsEmpty() || !path::CompleteW(defaultFolder, current, base)) {
        base = defaultFolder.IsEmpty() ? current : defaultFolder;
    }

    HashMap<String, bool> seen(64);
    bool checkDuplicates = !(options & kSpecAllowDuplicates);
    if (checkDuplicates) {
        for (int i = 0; i < results.Count(); i++) {
            seen.Set(LowerAscii(results[i]), true);
        }
    }

    Vector<String> lines;
    SplitLines(text, lines);
    uint32_t listOptions = options & kPassedToListing;
    int added = 0;
    for (int index = 0; index < lines.Count(); index++) {
        String line(lines[index]);
        line.TrimW();
        if (line.IsEmpty() || ((options & kSpecComments) && line.AtW(0) == ';')) {
            continue;
        }
        uint32_t lineOptions = listOptions;
        if (line.RemoveSuffixIW(L" /s")) {
            lineOptions |= kListRecurse;
            line.TrimW();
        }
        line = path::ExpandEnvironmentW(line);

        String lineFolder;
        bool folderLine = line.AtW(line.WLen() - 1) == '\\' && line.FindCharW(';') < 0 &&
                          (options & kSpecFolders);
        if (!folderLine) {
            lineFolder = path::SpecificationFolderW(line);
        }
        String folder;
        if (lineFolder.IsEmpty()) {
            folder = base;
        } else if (base.IsEmpty() || !path::CompleteW(lineFolder, base, folder)) {
            folder = lineFolder;
        }

        String linePart;
        if (!(options & kSpecNoLineNumbers) && (index > 0 || lines.Count() > 1)) {
            linePart.FormatW(L"on line %d ", index + 1);
        }

        Vector<String> specs;
        line.SplitW(specs, L";", kSplitTrim);
        for (int s = 0; s < specs.Count(); s++) {
            const String& spec = specs[s];
            String full;
            if (folder.IsEmpty() && !path::IsAbsoluteW(spec)) {
                if (errors) {
                    errors->AppendListW(L"The file specification \"", spec.WStr(), L"\" ",
                                        linePart.WStr(),
                                        L"is not an absolute path.  Please include the drive "
                                        L"and directory.\r\n",
                                        nullptr);
                }
                continue;
            }
            // A specification with a folder of its own is relative to the
            // default folder; a bare name to the folder of the line.
            const String& against = path::FolderW(spec).IsEmpty() ? folder : base;
            if (against.IsEmpty() || !path::CompleteW(spec, against, full)) {
                full = spec;
            }
            Vector<FileInfo> found;
            int64_t size = ListFolderW(full, found, lineOptions);
            if (size == kListAborted) {
                return -2;
            }
            if (totalSize) {
                *totalSize += size;
            }
            for (int f = 0; f < found.Count(); f++) {
                const String& name = found[f].name;
                if (checkDuplicates) {
                    String key = LowerAscii(name);
                    if (seen.Contains(key)) {
                        if (errors) {
                            errors->AppendListW(L"The file \"", name.WStr(),
                                                L"\" occurs more than once.\r\n", nullptr);
                        }
                        continue;
                    }
                    seen.Set(key, true);
                }
                results.Add(name);
                added++;
                if (listener) {
                    listener->OnFileLine(index);
                    listener->OnFileFolder(folder);
                }
            }
            if (found.Count() == 0 && errors && !(options & kSpecQuietNoMatch)) {
                bool wildcard = HasWildcard(spec);
                errors->AppendW(spec.AtW(spec.WLen() - 1) == '\\' ? L"The folder" : L"The file");
                if (wildcard) {
                    errors->AppendW(L" specification");
                }
                errors->AppendListW(L" \"", spec.WStr(), L"\" ", linePart.WStr(),
                                    wildcard ? L"does not match any files.\r\n"
                                             : L"does not exist.\r\n",
                                    nullptr);
            }
        }
    }

    SortResults(results, first, options);
    for (int i = first; i < results.Count(); i++) {
        if (options & kSpecBareNames) {
            results[i] = path::NameW(results[i]);
        }
        if (options & kSpecStripExtensions) {
            results[i] = path::RemoveExtensionW(results[i]);
        }
    }
    return added;
}

/*
 * Maps file error codes to fixed English sentences, in narrow form from a table and in wide form
 * by converting that text.
 */
#include "base/file_error.h"

#include "base/fr_core.h"

namespace {

// The position is the code: kFileNotFound is 3 and finds the fourth text. A new text must
// therefore stand at the same place as its number in FileError, and reordering would give wrong
// messages.
const char* const kFileErrorTexts[] = {
    "Success.",
    "An unknown error occurred.",
    "The filename is invalid.",
    "The file was not found.",
    "The directory does not exist.",
    "The file is locked by another application.",
    "Failed to read the file into memory.",
    "Failed to write data to the file.",
    "Too many files are already open.",
    "An invalid parameter was used.",
    "The file already exists.",
    "Too many indexed files exist.",
    "Access denied.",
    "The file's Read-Only attribute is set.",
    "The file's contents are corrupted.",
    "Deletion failed.",
    "The file is too large to load into memory.",
    "Aborted by the user.",
    "Failed to create the directory.",
    "The network path is not valid.",
    "The device is not ready (usually because no disk is inserted).",
    "The drive does not exist.",
};

} // namespace

const char* FileErrorText(int code) {
    const int count = (int)(sizeof(kFileErrorTexts) / sizeof(kFileErrorTexts[0]));
    // Both ends are checked, so -1 and 22 each give the text of code 1.
    if (code < 0 || code >= count) {
        code = kFileUnknownError;
    }
    return kFileErrorTexts[code];
}

String FileErrorTextW(int code) {
    String wide;
    String(FileErrorText(code)).ToWide(wide);
    return wide;
}

#pragma once

// The numbered file error codes that every File::Open returns, and their
// texts. The numbers are part of what callers log and compare, so they never
// change.

class String;

enum FileError {
    kFileOk = 0,
    kFileUnknownError = 1,
    kFileInvalidName = 2,
    kFileNotFound = 3,
    kFileDirectoryMissing = 4,
    kFileLocked = 5,
    kFileReadFailed = 6,
    kFileWriteFailed = 7,
    kFileTooManyOpen = 8,
    kFileInvalidParameter = 9,
    kFileExists = 10,
    kFileTooManyIndexed = 11,
    kFileAccessDenied = 12,
    kFileReadOnly = 13,
    kFileCorrupted = 14,
    kFileDeleteFailed = 15,
    kFileTooLarge = 16,
    kFileAborted = 17,
    kFileCreateDirectoryFailed = 18,
    kFileBadNetworkPath = 19,
    kFileDeviceNotReady = 20,
    kFileNoSuchDrive = 21,
};

// The text of a file error code; any number outside the table gives the text
// of code 1.
const char* FileErrorText(int code);
// The same text converted with the ANSI code page, as wide text.
String FileErrorTextW(int code);

#pragma once

// Small helpers for the tests of the log, the batches and the deletions:
// scratch folders on the real file system and a way to run cmd.exe.

#include "base/fr_core.h"
#include "tests/unit/base/scratch_folder_win32.h"

#include <string>

// A path inside a scratch folder, in its ANSI form.
String NarrowPath(const ScratchFolder& folder, const wchar_t* name);

// Writes script (UTF-16, code page 1252 on disk) as run.bat in folder and
// runs it with cmd.exe there; returns the exit code.
unsigned RunScriptInFolder(const String& folder, const String& script);

// A file's bytes as they are, and decoded from code page 1252.
String ReadFileBytes(const String& path);
String ReadFileText(const String& path);
bool WriteFileBytes(const String& path, const char* bytes, int len);
bool PathExists(const String& path);

std::string NarrowForTest(const String& wide);
String Wide(const char* ascii);
String Narrow(const String& wide);  // ANSI

// The raw texts of PendingFileRenameOperations (empty ones included), and
// whether any of them names path (case ignored).
Vector<String> PendingOperationTexts();
void SetPendingOperationTexts(const Vector<String>& texts);  // empty: delete the value
bool PendingOperationsMention(const String& path);

// Saves PendingFileRenameOperations and puts it back at the end of a test.
class PendingOperationsGuard {
  public:
    PendingOperationsGuard() : saved_(PendingOperationTexts()) {}
    ~PendingOperationsGuard() { SetPendingOperationTexts(saved_); }

  private:
    Vector<String> saved_;
};

// Saves the session values that the tests of this folder change and puts
// them back at the end of the test.
class SessionScope {
  public:
    SessionScope();
    ~SessionScope();

  private:
    struct Saved;
    Saved* saved_;
};

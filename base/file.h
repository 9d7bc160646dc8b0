#pragma once

// File: one open file of the system, read and written through the wide file
// functions, optionally held whole in memory. Open returns a FileError code
// (base/file_error.h); reads and writes return false and leave a readable text
// in LastErrorText().

#include "base/file_error.h"
#include "base/fr_core.h"

#include <stdint.h>

// Open options: one word. The low two bits choose the disposition, the top
// three bits how the name is formed.
enum FileOpenOption : uint32_t {
    kOpenAlways = 0x0,    // open, creating the file if missing
    kOpenExisting = 0x1,  // open an existing file
    kCreateNew = 0x2,     // create, failing if the file exists
    kCreateAlways = 0x3,  // create or truncate
    kOpenDispositionMask = 0x3,
    kOpenNoRead = 0x8,
    kOpenNoWrite = 0x10,
    kOpenRequired = 0x20,        // failure ends the program
    kOpenRetryOnce = 0x40,       // after any first failure wait and try once more
    kOpenInMemory = 0x80,        // read the whole file into the memory image
    kOpenShareRead = 0x100,
    kOpenShareWrite = 0x200,
    kOpenAppend = 0x400,         // position at the end after opening
    kOpenCloseAfter = 0x800,     // close again at once (existence tests)
    kOpenNoSharingRetry = 0x1000,
    kOpenWideName = 0x2000,      // the name String holds UTF-16

    // The new-temporary forms always create a file that did not exist
    // (CREATE_NEW under a fresh name), whatever the disposition bits say.
    kNameMask = 0xE0000000u,
    kNameAsGiven = 0x00000000u,
    kNameNewTemp = 0x20000000u,            // new temporary file in the Temp folder
    kNameNewTempInFolder = 0x40000000u,    // new temporary file in the given folder
    kNameInTemp = 0x60000000u,             // the given name inside the Temp folder
    kNameNewTempBesidePath = 0x80000000u,  // new temporary file in the given path's folder
    kNameNewTempWithExtension = 0xA0000000u,  // new temporary file, the name is its extension
};

constexpr uint32_t kFileAttributeNormal = 128;

// How long Open waits before its retries. The defaults are the product's;
// tests may lengthen or shorten them.
struct FileRetryTiming {
    unsigned sharingDelayMs = 100;  // between tries on a sharing violation
    int sharingAttempts = 5;        // tries in all on a sharing violation
    unsigned retryOnceDelayMs = 150;  // before the one retry of kOpenRetryOnce
};

class File {
  public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens `name` (narrow path, or UTF-16 with kOpenWideName). Returns a
    // FileError code; with kOpenRequired a failure ends the program.
    int Open(const String& name, uint32_t options, uint32_t attributes = kFileAttributeNormal);
    int OpenW(const wchar16* name, uint32_t options, uint32_t attributes = kFileAttributeNormal);
    int OpenRequired(const String& name, uint32_t options,
                     uint32_t attributes = kFileAttributeNormal);
    // In memory mode a modified image is written back first. False when the
    // write-back failed (the handle is closed all the same).
    bool Close();

    bool IsOpen() const;
    bool InMemory() const { return inMemory_; }
    bool Modified() const { return modified_; }
    bool MayRead() const { return mayRead_; }
    bool MayWrite() const { return mayWrite_; }
    void* Handle() const { return handle_; }
    const String& Name() const { return name_; }     // narrow path
    const String& NameW() const { return nameW_; }   // UTF-16 path
    const String& LastErrorText() const { return lastError_; }
    // The memory image (memory mode only).
    const String& Image() const { return image_; }

    // Reading face.
    bool Read(void* buffer, int size);
    int ReadUpTo(void* buffer, int size);
    bool ReadAll(String& out);
    bool ReadRange(int64_t offset, int length, String& out);

    // Writing face.
    bool Write(const void* buffer, int size);
    bool Write(const String& data);
    // The whole content of `data` from position 0; the file ends there.
    bool WriteAll(const String& data);

    bool Seek(uint32_t position);
    bool Seek64(int64_t position);
    bool SeekRelative(int64_t delta);
    bool SeekFromEnd(int64_t delta);
    int64_t Tell();
    int Size();
    int64_t Size64();  // -1 on failure
    bool PositionInside();
    void SavePosition();
    bool RestorePosition();

    bool SetEndOfFile();
    // Times as 64-bit FILETIME values (100 ns since 1601, UTC).
    bool SetCreationTime(uint64_t fileTime);
    bool SetLastWriteTime(uint64_t fileTime);

    static FileRetryTiming& RetryTiming();

  private:
    int OpenFormed(const String& name, uint32_t options, uint32_t attributes);
    bool FailText(const char* text);
    bool FailSystem(unsigned error);
    bool SeekHandle(int64_t distance, unsigned method);
    bool LoadMemoryImage();
    void Reset();

    void* handle_;
    String name_;
    String nameW_;
    Vector<int64_t> positions_;
    String image_;
    int64_t cursor_;
    bool inMemory_;
    bool modified_;
    bool mayRead_;
    bool mayWrite_;
    String lastError_;
};

#pragma once

// The installer's own file and loaded image as the package reader sees them.

#include "package/byte_source.h"
#include "package/installer_package.h"
#include "package/package_reader.h"

namespace pkg {

// Positioned reads on an open file handle (the session's own file).
class HandleByteSource : public ByteSource {
public:
    explicit HandleByteSource(void* handle) : handle_(handle) {}
    int64_t Size() const override;
    bool ReadAt(int64_t offset, void* destination, size_t length) const override;

private:
    void* handle_;
};

// The `.setup` section in the program's loaded image: used in place, never
// copied. Only the bytes both stored in the file and mapped are given out.
class LoadedImageMapper : public SectionMapper {
public:
    explicit LoadedImageMapper(const void* moduleBase) : base_(static_cast<const uint8_t*>(moduleBase)) {}
    bool Map(const SectionLocation& location, const uint8_t*& bytes, size_t& size) override;

private:
    const uint8_t* base_;
};

// Start-up step 11 on Windows: the package of the program's own file (open for
// reading, kept open for the run) and its loaded image. Returns only on success.
void LoadOwnPackage(InstallerPackage& installer, void* ownFileHandle, SettingsObserver* observer);

}  // namespace pkg

/*
 * Connects the package reader to the running program through two views of it. HandleByteSource
 * reads the file by position, and LoadedImageMapper finds the located section in memory.
 * LoadOwnPackage sets up both for the current process and passes them to LoadInstallerPackage.
 */
#include "package/installer_file_win32.h"

#include <windows.h>

namespace pkg {

int64_t HandleByteSource::Size() const {
    LARGE_INTEGER size;
    return GetFileSizeEx(handle_, &size) ? size.QuadPart : -1;
}

bool HandleByteSource::ReadAt(int64_t offset, void* destination, size_t length) const {
    uint8_t* to = static_cast<uint8_t*>(destination);
    while (length != 0) {
        // ReadFile takes a 32-bit count, so a step is capped at 16 MiB: 40 MiB go as 16, 16 and 8.
        DWORD step = length > 0x1000000 ? 0x1000000 : DWORD(length), got = 0;
        OVERLAPPED at = {};
        at.Offset = DWORD(uint64_t(offset));
        at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
        // A short read counts as failure; the destination may then hold earlier pieces.
        if (!ReadFile(handle_, to, step, &got, &at) || got != step) return false;
        to += step;
        offset += step;
        length -= step;
    }
    return true;
}

bool LoadedImageMapper::Map(const SectionLocation& location, const uint8_t*& bytes, size_t& size) {
    if (base_ == nullptr || location.virtualAddress == 0) return false;
    // The file's headers say where the section is; the loaded image's own
    // headers (checked by the loader) say what is mapped. Use only both.
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base_);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base_ + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (section->VirtualAddress != location.virtualAddress) continue;
        // A zero VirtualSize falls back to the raw size. The smallest of the three sizes is given
        // out: raw 0x600 with 0x5A0 mapped gives 0x5A0.
        size_t mapped = section->Misc.VirtualSize ? section->Misc.VirtualSize : section->SizeOfRawData;
        bytes = base_ + location.virtualAddress;
        size = location.rawSize < mapped ? location.rawSize : mapped;
        if (section->SizeOfRawData < size) size = section->SizeOfRawData;
        return true;
    }
    return false;
}

void LoadOwnPackage(InstallerPackage& installer, void* ownFileHandle, SettingsObserver* observer) {
    // The data area is read from these for the whole run.
    static HandleByteSource source(nullptr);
    static LoadedImageMapper mapper(nullptr);
    // Static initialisers run once, so the arguments are assigned here. The package keeps the
    // address of source, which must outlive this call.
    source = HandleByteSource(ownFileHandle);
    mapper = LoadedImageMapper(GetModuleHandleW(nullptr));
    LoadInstallerPackage(installer, source, mapper, observer);
}

}  // namespace pkg

#include "install/uninstaller_icon.h"

#include "base/crash_guard.h"
#include "base/file.h"
#include "package/format.h"
#include "package/pe_checksum.h"
#include "records/install_log.h"

#include <windows.h>

namespace {

constexpr int kIconHeaderSize = 6;
constexpr int kIconEntrySize = 16;
// Two bytes shorter than a file entry: the 4-byte image offset gives way to a 2-byte resource id.
constexpr int kGroupEntrySize = 14;

uint32_t U32(const String& s, int offset) { return (uint32_t)s.ReadU32(offset); }

// The resource update functions are looked up by name: their absence is a
// failed replacement, not a program that does not start.
struct ResourceUpdateApi {
    decltype(&BeginUpdateResourceW) begin = nullptr;
    decltype(&UpdateResourceW) update = nullptr;
    decltype(&EndUpdateResourceW) end = nullptr;

    ResourceUpdateApi() {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        if (!kernel) return;
        begin = (decltype(begin))(void*)GetProcAddress(kernel, "BeginUpdateResourceW");
        update = (decltype(update))(void*)GetProcAddress(kernel, "UpdateResourceW");
        end = (decltype(end))(void*)GetProcAddress(kernel, "EndUpdateResourceW");
    }
    // One missing function makes the whole set unusable, since an update needs all three calls.
    bool Present() const { return begin && update && end; }
};

// Writes the images and the group into an open update; false at the first
// image or group that cannot be written (the images before it stay listed).
bool WriteIconResources(const ResourceUpdateApi& api, HANDLE update, const String& iconBytes) {
    Vector<IconEntryHeader> entries;
    if (!ParseIconFile(iconBytes, entries)) return false;
    Vector<IconEntryHeader> written;
    bool allImages = true;
    for (int i = 0; i < entries.Count(); i++) {
        const IconEntryHeader& e = entries[i];
        // ParseIconFile has checked that offset and size stay within iconBytes, so the pointer
        // needs no further test here.
        void* image = (void*)(iconBytes.Data() + e.imageOffset);
        // Ids start at 1 and must match those BuildIconGroup assigns. They do, because the loop
        // stops at the first failure and the written list is an unbroken run from the first entry.
        if (!api.update(update, RT_ICON, MAKEINTRESOURCEW(i + 1), kIconResourceLanguage, image,
                        e.bytesInResource)) {
            allImages = false;
            break;
        }
        written.Add(e);
    }
    String group = BuildIconGroup(written);
    bool groupWritten = api.update(update, RT_GROUP_ICON, MAKEINTRESOURCEW(1), kIconResourceLanguage,
                                   group.Data(), group.Len()) != FALSE;
    return allImages && groupWritten;
}

} // namespace

// On false the entries are empty. A count of 0 is accepted and gives true with no entries.
bool ParseIconFile(const String& bytes, Vector<IconEntryHeader>& entries) {
    entries.Clear();
    if (bytes.Len() < kIconHeaderSize) return false;
    uint32_t reserved = bytes.ReadU16(0), type = bytes.ReadU16(2), count = bytes.ReadU16(4);
    if (reserved != 0 || (type != 1 && type != 2) || count > kMaxIconImages) return false;
    // Two images need 6 + 2 * 16 = 38 bytes before any image data.
    int64_t directoryEnd = kIconHeaderSize + (int64_t)count * kIconEntrySize;
    if (directoryEnd > bytes.Len()) return false;
    entries.SetCount((int)count);
    for (int i = 0; i < (int)count; i++) {
        int at = kIconHeaderSize + i * kIconEntrySize;
        IconEntryHeader& e = entries[i];
        e.width = (uint8_t)bytes.At(at);
        e.height = (uint8_t)bytes.At(at + 1);
        e.colorCount = (uint8_t)bytes.At(at + 2);
        e.reserved = (uint8_t)bytes.At(at + 3);
        e.planes = (uint16_t)bytes.ReadU16(at + 4);
        e.bitCount = (uint16_t)bytes.ReadU16(at + 6);
        e.bytesInResource = U32(bytes, at + 8);
        e.imageOffset = U32(bytes, at + 12);
        // Added in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and
        // pass the test.
        if ((uint64_t)e.imageOffset + e.bytesInResource > (uint64_t)bytes.Len()) {
            entries.Clear();
            return false;
        }
    }
    return true;
}

String BuildIconGroup(const Vector<IconEntryHeader>& entries) {
    String group;
    uint16_t header[3] = {0, 1, (uint16_t)entries.Count()};
    group.AppendBytes(header, sizeof(header));
    for (int i = 0; i < entries.Count(); i++) {
        // Filled byte by byte, so that no struct padding enters the resource; two images give 6 +
        // 2 * 14 = 34 bytes in all.
        unsigned char entry[kGroupEntrySize];
        const IconEntryHeader& e = entries[i];
        entry[0] = e.width;
        entry[1] = e.height;
        entry[2] = e.colorCount;
        entry[3] = e.reserved;
        memcpy(entry + 4, &e.planes, 2);
        memcpy(entry + 6, &e.bitCount, 2);
        memcpy(entry + 8, &e.bytesInResource, 4);
        uint16_t id = (uint16_t)(i + 1);
        memcpy(entry + 12, &id, 2);
        group.AppendBytes(entry, sizeof(entry));
    }
    return group;
}

// The resource update rewrites the program but keeps the checksum of its old
// bytes in the header.
void RefreshProgramChecksum(const wchar16* programPath) {
    File file;
    String bytes;
    if (file.OpenW(programPath, kOpenExisting | kOpenWideName) != 0 || !file.ReadAll(bytes)) return;
    uint8_t* p = reinterpret_cast<uint8_t*>(bytes.Data());
    if (!pkg::RefreshPeChecksum(p, size_t(bytes.Len()))) return;
    uint32_t field = pkg::LoadU32(p + pkg::kPeOffsetField) + uint32_t(pkg::kPeFileChecksumField);
    if (!file.Seek(field) || !file.Write(p + field, 4) || !file.Close())
        AppendLog("Failed to update the uninstaller's checksum.\r\n");
}

bool ReplaceUninstallerIcon(const wchar16* programPath, const String& iconBytes) {
    static const ResourceUpdateApi api;
    bool replaced = false;
    CrashGuarded([&] {
        HANDLE update = api.Present() ? api.begin(programPath, FALSE) : nullptr;
        if (!update) {
            AppendLog("Failed to open uninstaller for icon replacement.\r\n");
            return;
        }
        bool ok = WriteIconResources(api, update, iconBytes);
        if (!ok) AppendLog("Failed to replace uninstaller icon.\r\n");
        // Discarding abandons the whole update, images already written too.
        BOOL committed = api.end(update, ok ? FALSE : TRUE);
        replaced = ok && committed;
        if (ok && !committed) AppendLog("Failed to replace uninstaller icon.\r\n");
    });
    if (replaced) RefreshProgramChecksum(programPath);
    return replaced;
}

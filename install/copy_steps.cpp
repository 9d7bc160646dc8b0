#include "install/copy_steps.h"

#include <windows.h>
#include <shlobj.h>

#include "base/file.h"
#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"

#include "package/product_flags.h"
#include "records/removal_list.h"
#include "package/session_values.h"
#include "ui/progress_window.h"

namespace {

constexpr int kBitmapFileHeaderSize = 14;

void ShowPath(const String& path) {
    if (!HasProductFlag(pkg::kFlagHideFileNames)) SetProgressStatusText(path);
}

// The picture is kept as a packed DIB; a BMP file needs its 14-byte header
// in front, whose pixel offset skips the DIB header and the colour table.
String BitmapFile(const String& packedDib, int pixelOffsetInDib) {
    String file;
    file.Append("BM", 2);
    uint32_t header[3] = {uint32_t(kBitmapFileHeaderSize + packedDib.Len()), 0,
                          uint32_t(kBitmapFileHeaderSize + pixelOffsetInDib)};
    file.AppendBytes(header, sizeof(header));
    file.Append(packedDib);
    return file;
}

bool WriteWholeFile(const String& path, const String& content) {
    File file;
    if (file.Open(path, kCreateAlways) != 0) return false;
    bool written = file.Write(content);
    return file.Close() && written;
}

// Offset of the pixel rows in a packed DIB: its header (12, 40 or 124 bytes,
// with three masks after a 40-byte bit-field header) and its colour table.
// 0 when the header is not one of those.
int PackedDibPixelOffset(const String& dib) {
    int headerSize = dib.ReadU32(0);
    if (headerSize != 12 && headerSize != 40 && headerSize != 124) return 0;
    int bitCount = headerSize == 12 ? int(dib.ReadU16(10)) : int(dib.ReadU16(14));
    int used = headerSize == 12 ? 0 : dib.ReadU32(32);
    int entries = used > 0 ? used : (bitCount < 16 ? 1 << bitCount : 0);
    int masks = headerSize == 40 && dib.ReadU32(16) == 3 ? 12 : 0;
    int offset = headerSize + masks + entries * (headerSize == 12 ? 3 : 4);
    return offset <= dib.Len() ? offset : 0;
}

// One text per file: "readme.txt" when the list holds one non-empty text,
// else "readme1.txt", "readme2.txt"... numbered over the non-empty ones.
void CopyTexts(const Vector<String>& texts, const char* single, const char* numbered) {
    int nonEmpty = 0;
    for (int i = 0; i < texts.Count(); ++i) {
        if (!texts[i].IsEmpty()) ++nonEmpty;
    }
    // One text is "readme.txt"; several are numbered over the non-empty ones.
    int number = 0;
    for (int i = 0; i < texts.Count(); ++i) {
        if (texts[i].IsEmpty()) continue;
        String name;
        if (nonEmpty == 1) {
            name = single;
        } else {
            name.Format(numbered, ++number);
        }
        String path = path::Join(InstallDirA(), name);
        ShowPath(path);
        if (WriteWholeFile(path, texts[i])) RecordInstalledPath(path, RemovalKind::kFile);
    }
}

}  // namespace

void CopyBackgroundBitmap() {
    const String& picture = Settings().backgroundPicture;
    if (!HasProductFlag(pkg::kFlagBackgroundBitmap) || picture.IsEmpty()) return;
    int pixelOffset = PackedDibPixelOffset(picture);
    if (pixelOffset <= 0) return;  // the background window could not load it either
    String path = path::Join(UninstallDirA(), "Installer Background.BMP");
    ShowPath(path);
    WriteWholeFile(path, BitmapFile(picture, pixelOffset));
    RecordInstalledPath(path, RemovalKind::kFile);
}

void CopyReadmesAndLicences() {
    if (HasProductFlag(pkg::kFlagCopyReadmes)) CopyTexts(Settings().readmeTexts, "readme.txt", "readme%d.txt");
    if (HasProductFlag(pkg::kFlagCopyLicences)) CopyTexts(Settings().licenceTexts, "eula.txt", "eula%d.txt");
}

void CreateRestartMarker() {
    if (!HasProductFlag(pkg::kFlagRestartMarker)) return;
    String path = path::Join(InstallDirA(), "reboot.dat");
    if (!WriteWholeFile(path, String())) return;
    file::ChangeAttributes(path, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
    // Left behind, it would keep the installation folder from going.
    RecordInstalledPath(path, RemovalKind::kFile);
}

void RefreshDesktop() {
    String desktop = FolderPath(Settings().shortcutMode == 1 ? SpecialFolder::CommonDesktop : SpecialFolder::Desktop);
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW, desktop.WStr(), nullptr);
}

#include "install/copy_steps.h"

#include <windows.h>
#include <shlobj.h>

#include "install/install_flags.h"
#include "install/removal_list.h"
#include "package/session.h"
#include "wizard/progress_window.h"

namespace {

constexpr int kBitmapFileHeaderSize = 14;

void ShowPath(const String& path) {
    if (!(gSession.ProductFlags & kHideFileNames)) SetProgressStatusText(path);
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

// One text per file: "readme.txt" when the list holds one non-empty text,
// else "readme1.txt", "readme2.txt"... numbered over the non-empty ones.
void CopyTexts(const Vector<String>& texts, const char* single, const char* numbered) {
    int nonEmpty = 0;
    for (int i = 0; i < texts.Count(); ++i) {
        if (!texts[i].IsEmpty()) ++nonEmpty;
    }
    int number = 0;
    for (int i = 0; i < texts.Count(); ++i) {
        if (texts[i].IsEmpty()) continue;
        String name;
        if (nonEmpty == 1) {
            name = single;
        } else {
            name.Format(numbered, ++number);
        }
        String path = PathJoin(gSession.InstallDirA, name);
        ShowPath(path);
        if (WriteWholeFile(path, texts[i])) RecordInstalledPath(path, RemovalKind::kFile);
    }
}

}  // namespace

void CopyBackgroundBitmap() {
    if (!(gSession.ProductFlags & kKeepBackgroundBitmap) || gSession.backgroundPicture.IsEmpty()) return;
    int pixelOffset = PackedDibPixelOffset(gSession.backgroundPicture);
    if (pixelOffset <= 0) return;  // not a picture the background window could load
    String path = PathJoin(gSession.UninstallDirA, "Installer Background.BMP");
    ShowPath(path);
    WriteWholeFile(path, BitmapFile(gSession.backgroundPicture, pixelOffset));
    RecordInstalledPath(path, RemovalKind::kFile);
}

void CopyReadmesAndLicences() {
    if (gSession.ProductFlags & kCopyReadmes) CopyTexts(gSession.readmeTexts, "readme.txt", "readme%d.txt");
    if (gSession.ProductFlags & kCopyLicences) CopyTexts(gSession.licenceTexts, "eula.txt", "eula%d.txt");
}

void CreateRestartMarker() {
    if (!(gSession.ProductFlags & kRestartMarker)) return;
    String path = PathJoin(gSession.InstallDirA, "reboot.dat");
    if (WriteWholeFile(path, String())) ChangeFileAttributes(path, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
}

void RefreshDesktop() {
    String desktop = gSession.shortcutMode == 1 ? CommonDesktopFolder() : DesktopFolder();
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW, desktop.WStr(), nullptr);
}

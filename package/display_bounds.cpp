#include "package/display_bounds.h"

namespace pkg {

namespace {

void BoundSize(double& size, double most, const char* what, String& note) {
    if (size >= 0 && size <= most) return;
    String line;
    line.Format("%s %g is out of range; ", what, size);
    size = size > most ? most : 0;
    line.AppendFormat("%g is used.\r\n", size);
    note.Append(line);
}

}  // namespace

void BoundBackgroundSizes(PackageSettings& settings, String& note) {
    BoundSize(settings.titleSize, kMaxTitleSize, "Title size", note);
    BoundSize(settings.copyrightSize, kMaxCopyrightSize, "Copyright size", note);
    if (settings.bitmapSize > kMaxBitmapSize) {
        String line;
        line.Format("Picture size %u is out of range; %u is used.\r\n", settings.bitmapSize, kMaxBitmapSize);
        settings.bitmapSize = kMaxBitmapSize;
        note.Append(line);
    }
}

}  // namespace pkg

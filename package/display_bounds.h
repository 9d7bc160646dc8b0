#pragma once

// Bounds of the background window's sizes, whether they come from the
// package or from the uninstall key. The text rule shrinks a title one point
// at a time until it fits: a title size of 2,000 is 52,000 fonts made and
// measured per repaint. The builder refuses sizes beyond these bounds; the
// runtime clamps what it reads and says so in the running log.

#include "base/string.h"
#include "package/settings.h"

namespace pkg {

constexpr double kMaxTitleSize = 10.0;      // x 26 points
constexpr double kMaxCopyrightSize = 10.0;  // x 16 points
constexpr uint32_t kMaxBitmapSize = 100;    // percent of the window

// Clamps the title and copyright sizes to 0 ... their bound (a value that is
// no number becomes 0, the smallest font) and the picture size to 100; adds
// one log line to note for each value changed. Changing nothing twice.
void BoundBackgroundSizes(PackageSettings& settings, String& note);

}  // namespace pkg

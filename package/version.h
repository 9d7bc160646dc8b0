#pragma once

// Dotted version comparison ("31.0.6", product versions, the no-downgrade,
// must-uninstall and upgrade-minimum versions). Each text reads from the left
// as numbers (runs of digits) and one suffix letter (the last letter seen);
// dots before the first number stand for 0; everything else is skipped. The
// first differing number decides; a list that ends while the other still has
// numbers is smaller; equal lists are decided by the suffix letters' codes (no
// letter counts as 0). Returns <0, 0 or >0.

namespace pkg {

int CompareVersions(const char* a, const char* b);

}  // namespace pkg

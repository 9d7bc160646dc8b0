#include "ui/button_row.h"

namespace {

int Max(int a, int b) { return a > b ? a : b; }

}  // namespace

void LayOutButtonRow(ButtonBox* b, int count, const ButtonRowMetrics& m) {
    if (count <= 0) return;
    int u = m.baseUnit;
    // Widen to the left, and chain each button u + 1 pixels left of the last.
    int right = b[0].right;
    for (int i = 0; i < count; ++i) {
        int width = b[i].right - b[i].left;
        width += Max(0, b[i].captionWidth - width - 1) + m.glyph + 2 * (u + m.frame);
        b[i].right = right;
        b[i].left = right - width;
        right = b[i].left - (u + 1);
    }
    // The row's right end u pixels inside the client area.
    int shift = (m.clientWidth - u) - b[0].right;
    for (int i = 0; i < count; ++i) {
        b[i].left += shift;
        b[i].right += shift;
    }
    int missing = u - b[count - 1].left;
    if (missing <= 0) return;
    // Too wide: every button gives up its share, the right end stays.
    right = b[0].right;
    for (int i = 0; i < count; ++i) {
        int share = missing / count + (i < missing % count ? 1 : 0);
        int width = b[i].right - b[i].left - share;
        if (width < 1) width = 1;
        b[i].right = right;
        b[i].left = right - width;
        right = b[i].left - (u + 1);
    }
}

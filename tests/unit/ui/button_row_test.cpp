/*
 * Checks the geometry of a dialog's button row by arithmetic alone, with no window.
 * LayOutButtonRow gets the boxes and the measures, and rewrites the boxes from the right edge
 * leftwards.
 */
#include <gtest/gtest.h>

#include "ui/button_row.h"

namespace {

// u = 6, f = 3, 75-pixel buttons 23 high on a 300-pixel client area.
ButtonBox Button(int caption) { return {100, 50, 175, 73, caption}; }

TEST(ButtonRow, RightToLeftWidenedForCaptionsAndGlyphs) {
    struct Case {
        const char* what;
        int captions[3];
        int count;
        int glyph;
        int expectLeft[3], expectRight[3];
    };
    // Widening is max(0, caption - 75 - 1) + g + 2 * (6 + 3) = 18 + ...
    const Case cases[] = {
        {"yes/no: yes at the right", {20, 20, 0}, 2, 0, {201, 101, 0}, {294, 194, 0}},
        {"long caption widens its button", {120, 20, 0}, 2, 0, {157, 57, 0}, {294, 150, 0}},
        {"glyphs add their size", {20, 20, 0}, 2, 16, {185, 69, 0}, {294, 178, 0}},
    };
    for (const auto& c : cases) {
        ButtonBox b[3];
        for (int i = 0; i < c.count; ++i) b[i] = Button(c.captions[i]);
        LayOutButtonRow(b, c.count, {6, 3, c.glyph, 300});
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(b[i].left, c.expectLeft[i]) << c.what << " button " << i;
            EXPECT_EQ(b[i].right, c.expectRight[i]) << c.what << " button " << i;
            EXPECT_EQ(b[i].top, 50);
        }
    }
}

TEST(ButtonRow, TooWideRowShrinksEvenlyAndKeepsItsRightEnd) {
    ButtonBox b[3] = {Button(200), Button(200), Button(200)};
    // Each button would want 75 + 124 + 18 = 217 pixels, far more than fits three times into 300.
    // Widths may differ by one pixel from rounding, but the gaps stay at 7.
    LayOutButtonRow(b, 3, {6, 3, 0, 300});
    EXPECT_EQ(b[0].right, 294);
    EXPECT_GE(b[2].left, 6);
    int widths[3];
    for (int i = 0; i < 3; ++i) widths[i] = b[i].right - b[i].left;
    EXPECT_LE(widths[0] - widths[2], 1);
    for (int i = 0; i + 1 < 3; ++i) EXPECT_EQ(b[i].left - b[i + 1].right, 7);
}

}  // namespace

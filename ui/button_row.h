#pragma once

// The row of message-box buttons laid out again after their captions were
// localised: right to left in the order OK, Yes, No, Cancel, Retry, so that
// OK or Yes ends at the right and Retry at the left, each button widened for
// its caption and glyph. Pure geometry, in client pixels of the box.

struct ButtonBox {
    int left, top, right, bottom;
    int captionWidth;  // the caption measured with the button's font
};

struct ButtonRowMetrics {
    int baseUnit;    // u: the box's horizontal dialog base unit
    int frame;       // f: the system's dialog-frame width
    int glyph;       // g when glyphs are shown, else 0
    int clientWidth;
};

// buttons: in the order OK, Yes, No, Cancel, Retry (those present); placed
// in place.
void LayOutButtonRow(ButtonBox* buttons, int count, const ButtonRowMetrics& m);

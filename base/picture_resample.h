#pragma once

// Resamples a picture of 32-bit pixels (0x00RRGGBB, rows top-down, no
// padding) to another size with a separable tent filter: bilinear when
// enlarging, an area-weighted average when reducing, an exact copy at the same
// size. Edge pixels repeat outward, so a border keeps its colour.

#include <cstdint>

#include "base/array.h"

// dst receives dw x dh pixels. False (dst empty) for a size below 1 or a
// picture larger than kMaxResampleSide on a side.
bool ResamplePicture(const uint32_t* src, int sw, int sh, int dw, int dh, Array<uint32_t>& dst);

constexpr int kMaxResampleSide = 4096;

/*
 * Checks the picture scaler on small generated pictures of 0xRRGGBB pixels stored row by row.
 * Exact results are required where only one is right, as for an equal size or a solid colour.
 * Blended edges and averages are held to ranges or an order, which leaves the filter free to
 * change.
 */
#include "base/picture_resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

// A refused size is recorded as a failure but does not stop the test. The result is copied to a
// vector so that whole pictures can be compared.
std::vector<uint32_t> Resampled(const std::vector<uint32_t>& src, int sw, int sh, int dw, int dh) {
    Array<uint32_t> out;
    EXPECT_TRUE(ResamplePicture(src.data(), sw, sh, dw, dh, out));
    return std::vector<uint32_t>(out.begin(), out.end());
}

// Left half red, right half blue.
std::vector<uint32_t> Halves(int w, int h) {
    std::vector<uint32_t> p(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[y * w + x] = x < w / 2 ? 0xFF0000 : 0x0000FF;
    return p;
}

TEST(ResamplePicture, SameSizeIsAnExactCopy) {
    std::vector<uint32_t> src;
    // The product wraps at 32 bits and the mask keeps 24, which scatters the colours so that
    // smoothing or a shifted row would show.
    for (uint32_t i = 0; i < 7 * 5; ++i) src.push_back((i * 2654435761u) & 0xFFFFFF);
    EXPECT_EQ(Resampled(src, 7, 5, 7, 5), src);
}

// The weights for each target pixel must add up to exactly one, rounding included, or the colour
// would drift by a step at some scales.
TEST(ResamplePicture, SolidColourStaysSolidAtEveryScale) {
    const int sizes[][2] = {{1, 1}, {3, 2}, {47, 94}, {141, 282}, {211, 423}, {16, 16}, {24, 24}, {15, 15}};
    std::vector<uint32_t> src(94 * 188, 0x2A7FC4);
    for (const auto& s : sizes) {
        std::vector<uint32_t> out = Resampled(src, 94, 188, s[0], s[1]);
        ASSERT_EQ(out.size(), size_t(s[0] * s[1]));
        for (uint32_t p : out) ASSERT_EQ(p, 0x2A7FC4u) << s[0] << "x" << s[1];
    }
}

TEST(ResamplePicture, EnlargingBlendsAnEdgeAndKeepsTheBorders) {
    // 16 x 16 to 24 x 24 (the glyphs at 150 %): an edge gains intermediate
    // colours, where repeating pixels would give only the two.
    std::vector<uint32_t> out = Resampled(Halves(16, 16), 16, 16, 24, 24);
    std::set<uint32_t> row(out.begin(), out.begin() + 24);
    EXPECT_GT(row.size(), 2u);
    EXPECT_EQ(out[0], 0xFF0000u);
    EXPECT_EQ(out[23], 0x0000FFu);
    for (int x = 1; x < 24; ++x) {
        // Red falls and blue rises monotonically across the edge.
        EXPECT_LE(out[x] >> 16, out[x - 1] >> 16);
        EXPECT_GE(out[x] & 0xFF, out[x - 1] & 0xFF);
    }
    // Rows are alike: the picture does not change vertically.
    for (int y = 1; y < 24; ++y)
        EXPECT_EQ(std::vector<uint32_t>(out.begin() + y * 24, out.begin() + y * 24 + 24),
                  std::vector<uint32_t>(out.begin(), out.begin() + 24));
}

TEST(ResamplePicture, ReducingAveragesTheArea) {
    // A checkerboard of black and white halved becomes mid grey.
    std::vector<uint32_t> src(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) src[y * 8 + x] = (x + y) % 2 ? 0xFFFFFF : 0;
    // The exact mean of 0 and 255 is 127.5. The band from 96 to 160 around it allows for a filter
    // that reaches beyond each 2 x 2 block.
    for (uint32_t p : Resampled(src, 8, 8, 4, 4)) {
        for (int shift : {0, 8, 16}) {
            int c = (p >> shift) & 0xFF;
            EXPECT_GE(c, 96);
            EXPECT_LE(c, 160);
        }
    }
}

TEST(ResamplePicture, RefusesSizesOutOfRange) {
    std::vector<uint32_t> src(4, 0);
    const int bad[][4] = {{2, 2, 0, 5}, {2, 2, 5, -1}, {0, 2, 5, 5}, {2, 2, kMaxResampleSide + 1, 5}};
    for (const auto& b : bad) {
        Array<uint32_t> out;
        // The array starts with an element to show that a refusal empties it.
        out.Add(1);
        EXPECT_FALSE(ResamplePicture(src.data(), b[0], b[1], b[2], b[3], out));
        EXPECT_EQ(out.Count(), 0);
    }
}

}  // namespace

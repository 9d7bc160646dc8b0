#include "base/picture_resample.h"

namespace {

int FloorOf(double v) {
    int i = int(v);
    return v < i ? i - 1 : i;
}

// The source pixels and weights of each destination position along one axis:
// span taps per position, beginning at first[i], clamped into the source.
struct AxisTaps {
    int span = 0;
    Array<int> first;
    Array<double> weight;
};

void MakeTaps(int s, int d, AxisTaps& taps) {
    double scale = double(s) / d;
    double support = scale > 1 ? scale : 1;
    taps.span = 2 * (FloorOf(support) + 1) + 1;
    taps.first.SetCount(d);
    taps.weight.SetCount(d * taps.span);
    for (int i = 0; i < d; ++i) {
        double centre = (i + 0.5) * scale - 0.5;
        int lo = FloorOf(centre - support) + 1;
        double total = 0;
        for (int k = 0; k < taps.span; ++k) {
            double distance = (lo + k) - centre;
            double w = 1 - (distance < 0 ? -distance : distance) / support;
            taps.weight[i * taps.span + k] = w > 0 ? w : 0;
            total += taps.weight[i * taps.span + k];
        }
        for (int k = 0; k < taps.span; ++k) taps.weight[i * taps.span + k] /= total;
        taps.first[i] = lo;
    }
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

uint32_t Channel(double v, int shift) {
    int c = int(v + 0.5);
    return uint32_t(Clamp(c, 0, 255)) << shift;
}

}  // namespace

bool ResamplePicture(const uint32_t* src, int sw, int sh, int dw, int dh, Array<uint32_t>& dst) {
    dst.Clear();
    const int sides[] = {sw, sh, dw, dh};
    for (int side : sides)
        if (side < 1 || side > kMaxResampleSide) return false;
    AxisTaps across, down;
    MakeTaps(sw, dw, across);
    MakeTaps(sh, dh, down);
    // Across first: each source row becomes dw pixels of three channels.
    Array<double> rows;
    rows.SetCount(sh * dw * 3);
    for (int y = 0; y < sh; ++y) {
        const uint32_t* line = src + y * sw;
        for (int x = 0; x < dw; ++x) {
            double r = 0, g = 0, b = 0;
            for (int k = 0; k < across.span; ++k) {
                double w = across.weight[x * across.span + k];
                if (w == 0) continue;
                uint32_t p = line[Clamp(across.first[x] + k, 0, sw - 1)];
                r += w * ((p >> 16) & 0xFF), g += w * ((p >> 8) & 0xFF), b += w * (p & 0xFF);
            }
            double* out = &rows[(y * dw + x) * 3];
            out[0] = r, out[1] = g, out[2] = b;
        }
    }
    dst.SetCount(dw * dh);
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            double c[3] = {0, 0, 0};
            for (int k = 0; k < down.span; ++k) {
                double w = down.weight[y * down.span + k];
                if (w == 0) continue;
                const double* in = &rows[(Clamp(down.first[y] + k, 0, sh - 1) * dw + x) * 3];
                for (int i = 0; i < 3; ++i) c[i] += w * in[i];
            }
            dst[y * dw + x] = Channel(c[0], 16) | Channel(c[1], 8) | Channel(c[2], 0);
        }
    }
    return true;
}

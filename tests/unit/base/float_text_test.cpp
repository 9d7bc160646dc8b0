#include "base/float_text.h"
#include "base/fr_core.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

double FromBits(uint64_t b) {
    double v;
    memcpy(&v, &b, sizeof v);
    return v;
}

uint64_t BitsOf(double v) {
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

// Ties at every precision, carries into a new digit, the ends of the range,
// subnormals, and values whose nearest decimal is just off a tie.
const double kEdges[] = {0.0,     -0.0,     0.5,       1.5,      2.5,     -2.5,    0.125,   0.375,
                         0.05,    0.15,     0.25,      0.35,     9.5,     99.5,    999999.5, 9.9999995,
                         0.0000005, 1.0 / 3, 2.0 / 3,  -12.5,    5e-5,    123.456, 1e-5,    1e15,
                         1e16,    123456789.0, 1e21,   1e22,     1e23,    1e100,   1e300,   1e308,
                         1.7976931348623157e308, 2.2250738585072014e-308, 2.225073858507201e-308,
                         4.9406564584124654e-324, 1e-320, 0.1,   0.2,     0.3,     0.7,     1e-7,
                         12.345,  2.675,    1.005,     1048575.995, 4294967295.5, 9007199254740993.0,
                         -0.0001, 0.00001, 999.9999999, 5.0e-324 * 3};

// A fixed stream of doubles over the whole exponent range.
struct Doubles {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    double Next() {
        for (;;) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            uint64_t b = state ^ (state >> 29);
            double v = FromBits(b);
            if (isfinite(v)) return v;
        }
    }
};

void CheckAllForms(double v, bool altG = true) {
    // clang-format off (scripts/check-formats reads a loop over literals on one line)
    for (const char* form : {"%f", "%.0f", "%.1f", "%.2f", "%.20f", "%e", "%.0e", "%.3E", "%.16e", "%g", "%.1g", "%.17g", "%G", "%#g", "%#.0f", "%#.0e", "%12.3f", "%-12.3f", "%012.3f", "%+g", "% e", "%+012.4e"}) {
        // clang-format on
        if (!altG && !strcmp(form, "%#g")) continue;
        char ref[1024];
        snprintf(ref, sizeof ref, form, v);
        String ours;
        ours.Format(form, v);
        EXPECT_STREQ(ours.CStr(), ref) << form << " of " << v;
    }
}

} // namespace

TEST(FloatText, FormatsAsTheCLibraryDoes) {
    for (double v : kEdges) {
        // glibc writes "1.e+06" for %#g of 999999.5; C asks for the six digits.
        CheckAllForms(v, v != 999999.5);
        CheckAllForms(-v, v != 999999.5);
    }
    String alt;
    alt.Format("%#g", 999999.5);
    EXPECT_STREQ(alt.CStr(), "1.00000e+06");
    alt.Format("%#.3g", 99.95);
    EXPECT_STREQ(alt.CStr(), "100.");
    Doubles doubles;
    for (int i = 0; i < 3000; i++) {
        double v = doubles.Next();
        CheckAllForms(v);
        // Round numbers of the sizes the runtime shows (12.5 MB), near ties.
        CheckAllForms(floor(v) / 1024.0);
        CheckAllForms((double)(i * 5 + 1) / 1000.0);
    }
}

TEST(FloatText, LongestTextsFitTheirBuffer) {
    String s;
    s.Format("%.100f", -1.7976931348623157e308);
    EXPECT_EQ(s.Len(), 1 + 309 + 1 + 100);
    EXPECT_TRUE(s.StartsWith("-17976931348623157081452742373170435"));
    s.Format("%.150e", 4.9406564584124654e-324);  // precision is capped at 100
    EXPECT_EQ(s.Len(), 1 + 1 + 100 + 5);
    EXPECT_TRUE(s.EndsWith("e-324"));
}

TEST(FloatText, InfinityNanAndHex) {
    struct Case {
        double value;
        char conversion;
        int precision;
        const char* expected;  // of the magnitude: the sign is the caller's
    } cases[] = {
        {INFINITY, 'f', -1, "inf"}, {-INFINITY, 'E', -1, "INF"},  {NAN, 'g', -1, "nan"},
        {1.0, 'a', -1, "0x1p+0"},   {-0.1, 'a', -1, "0x1.999999999999ap-4"},  {255.5, 'A', -1, "0X1.FFP+7"},
        {1.5, 'a', 0, "0x2p+0"},    {1.03125, 'a', 1, "0x1.0p+0"},  // a tie, to even
        {1.0, 'a', 3, "0x1.000p+0"}, {0.0, 'a', -1, "0x0p+0"},
        {4.9406564584124654e-324, 'a', -1, "0x0.0000000000001p-1022"},
    };
    for (const Case& c : cases) {
        char text[fmt::kFloatTextSize];
        fmt::FloatText(text, c.value, c.conversion, c.precision, false);
        EXPECT_STREQ(text, c.expected) << c.value;
    }
    String padded;
    padded.Format("%06.1f|%-5f|%+a", -INFINITY, NAN, -1.0);
    EXPECT_STREQ(padded.CStr(), "  -inf|nan  |-0x1p+0");  // no zeros before a word
}

TEST(FloatText, ParsesAsTheCLibraryDoes) {
    const char* texts[] = {
        "0", "-0", "1", "  \t+1.5", "2.5e3", ".5", "5.", "1e", "1e+", "1.e-2x", "-.75E1", "abc", "",
        "-", ".", "e5", "0x", "0x1p3", "0X1.8P-1", "0x.8", "0xffffffffffffffffffp0", "0x1p-1074",
        "0x1p-1075", "0x1.8p-1075", "0x1p1024", "inf", "-Infinity", "infinit", "nan", "NaN(123)",
        "nan(", "3.25 beta", "1e308", "1.7976931348623157e308", "1.7976931348623158e308",
        "1.7976931348623159e308", "1e309", "1e-400", "2.4703282292062327e-324",
        "2.4703282292062328e-324", "4.9406564584124654e-324", "2.2250738585072011e-308",
        "2.2250738585072012e-308", "9007199254740993", "9007199254740993.0000000000000000001",
        "9007199254740992.9999999999999999999", "0.1", "0.30000000000000004", "123456789012345678901234567890",
        "1e22", "1e23", "8.98846567431158e307", "0.000000000000000000000000000001e30", "1e-5",
        "100000000000000000000000000000000000000000000000000000000000e-60", "00000000123.000",
        "1e2147483648", "1e-2147483648", "12.5MB",
    };
    for (const char* t : texts) {
        char* cEnd;
        double c = strtod(t, &cEnd);
        const char* ourEnd;
        double ours = fmt::ParseDouble(t, &ourEnd);
        EXPECT_EQ(ourEnd - t, cEnd - t) << t;
        if (isnan(c)) {
            EXPECT_TRUE(isnan(ours)) << t;
        } else {
            EXPECT_EQ(BitsOf(ours), BitsOf(c)) << t;
        }
    }
    // A midpoint with 800 digits and more: the digits past what is kept still decide.
    String half("1.00000000000000011102230246251565404236316680908203125");
    String above = half;
    for (int i = 0; i < 900; i++) above.AppendChar('0');
    EXPECT_EQ(BitsOf(fmt::ParseDouble(above.CStr())), BitsOf(1.0));
    above.AppendChar('1');
    EXPECT_EQ(BitsOf(fmt::ParseDouble(above.CStr())), BitsOf(strtod(above.CStr(), nullptr)));
    EXPECT_NE(BitsOf(fmt::ParseDouble(above.CStr())), BitsOf(1.0));
}

TEST(FloatText, ReadsBackWhatItWrites) {
    Doubles doubles;
    for (int i = 0; i < 3000; i++) {
        double v = doubles.Next();
        String s;
        s.Format("%.17g", v);
        char* cEnd;
        double c = strtod(s.CStr(), &cEnd);
        double ours = fmt::ParseDouble(s.CStr());
        EXPECT_EQ(BitsOf(ours), BitsOf(v)) << s.CStr();
        EXPECT_EQ(BitsOf(ours), BitsOf(c)) << s.CStr();
        String e;
        e.Format("%.6e", v);  // not exact: rounded like strtod
        EXPECT_EQ(BitsOf(fmt::ParseDouble(e.CStr())), BitsOf(strtod(e.CStr(), nullptr))) << e.CStr();
    }
}
